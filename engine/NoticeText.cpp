/*
 * Words the notices, the tooltip and the top-bar label from stored fixings. FixingOfRates turns
 * the reader's text into a StoredFixing; RateLine then writes one rate, with its change for a
 * notice and without it for the tooltip, and both share the title and the invoice line. Whether a
 * notice is due is the caller's decision: these functions keep no state and only build text.
 */
#include "engine/NoticeText.h"

#include "engine/AsciiText.h"
#include "engine/BankCalendar.h"
#include "engine/LanguageForms.h"
#include "engine/RatesHistory.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

// 1899-12-30, day 0, was a Saturday.
int WeekdayOf(DayNumber day)
{
    // The result indexes WeekdayAbbreviation, Sunday first: 2027-01-04 is day 46391, its remainder
    // is 2, and (2 + 7 + 6) % 7 = 1, Monday.
    return static_cast<int>(((day % 7) + 7 + 6) % 7);
}

const char* WeekdayAbbreviation(int weekday)
{
    const char* const names[] = {Tr("Sun"), Tr("Mon"), Tr("Tue"), Tr("Wed"), Tr("Thu"), Tr("Fri"), Tr("Sat")};
    return names[weekday];
}

// The pointer goes into rates and holds only while that vector is unchanged; it is nullptr when
// the currency is not there. With duplicates the first entry wins.
const FixingRate* RateOf(const std::vector<FixingRate>& rates, const std::string& currency)
{
    for (const FixingRate& rate : rates) {
        if (rate.currency == currency)
            return &rate;
    }
    return nullptr;
}

std::string ThresholdLine(const Threshold& threshold)
{
    return FormatText(threshold.above ? Tr("{0} is above {1}") : Tr("{0} is below {1}"),
                      {threshold.currency, RateText(threshold.value)});
}

}  // namespace

std::optional<StoredFixing> FixingOfRates(const std::string& date, const std::string& text)
{
    const std::optional<double> day = ParseIsoDate(date);
    if (!day)
        return std::nullopt;
    StoredFixing fixing;
    fixing.day = WholeDay(*day);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // "%3s %s= %s": the multiplier padded to three, the code, the bank's value.
        const std::string line = Trimmed(std::string_view(text).substr(start, end - start));
        // Moved on before the checks, since a skipped line goes straight back to the loop's
        // condition.
        start = end + 1;
        const std::size_t blank = line.find(' ');
        const std::size_t equals = line.find("= ", blank == std::string::npos ? 0 : blank);
        if (blank == std::string::npos || equals == std::string::npos)
            continue;
        FixingRate rate;
        // In "1 EUR= 5.0960" blank is 1 and equals is 5: the multiplier is the text before 1, the
        // code the 3 characters from 2, the value what follows from 7. Text that is no number
        // gives 0 from atoi and is dropped below.
        rate.multiplier = std::atoi(line.substr(0, blank).c_str());
        rate.currency = line.substr(blank + 1, equals - blank - 1);
        rate.value = Trimmed(std::string_view(line).substr(equals + 2));
        if (rate.multiplier > 0 && !rate.currency.empty() && !rate.value.empty())
            fixing.rates.push_back(rate);
    }
    // A readable date with no readable line still gives a fixing, one without rates.
    return fixing;
}

std::string ShortDayText(DayNumber day)
{
    const CalendarDate date = DecodeDay(day);
    return FormatText(Tr("{0} {1} {2} {3}"), {WeekdayAbbreviation(WeekdayOf(day)), std::to_string(date.day),
                                              MonthAbbreviation(date.month), std::to_string(date.year)});
}

std::string DayAndMonthText(DayNumber day)
{
    const CalendarDate date = DecodeDay(day);
    return std::to_string(date.day) + " " + MonthAbbreviation(date.month);
}

std::string FixingTitle(DayNumber fixingDay)
{
    return FormatText(Tr("BNR rates of {0}"), {ShortDayText(fixingDay)});
}

std::string InvoicesFromText(DayNumber fixingDay)
{
    // The next calendar day, not the next banking day: a Friday's fixing names Saturday.
    return FormatText(Tr("for invoices from {0}"), {DayAndMonthText(fixingDay + 1)});
}

std::string RateLine(const FixingRate& rate, const FixingRate* previous)
{
    std::string line = RateLabel(rate.currency, rate.multiplier) + " " + RateText(rate.value);
    // A changed multiplier makes the values incomparable.
    const std::optional<RateChange> change =
        previous && previous->multiplier == rate.multiplier ? ChangeBetween(previous->value, rate.value) : std::nullopt;
    if (!change)
        return line;
    // The triangles are written as UTF-8 bytes, so they do not depend on the encoding of the
    // source; an unchanged value gets "=".
    const char* arrow = change->direction > 0 ? "\xe2\x96\xb2" : change->direction < 0 ? "\xe2\x96\xbc" : "=";
    return line + " " + arrow + " " + RateText(change->change) + " (" + RateText(change->percent) + " %)";
}

Notice FixingNotice(const StoredFixing& fixing, const std::vector<FixingRate>& previous,
                    const std::vector<Threshold>& crossed)
{
    Notice notice;
    notice.title = FixingTitle(fixing.day);
    for (const Threshold& threshold : crossed)
        notice.body += ThresholdLine(threshold) + "\n";
    for (const FixingRate& rate : fixing.rates)
        notice.body += RateLine(rate, RateOf(previous, rate.currency)) + "\n";
    notice.body += InvoicesFromText(fixing.day);
    return notice;
}

Notice MissingFixingNotice(DayNumber day)
{
    Notice notice;
    notice.title = FormatText(Tr("The BNR rates of {0} did not come"), {ShortDayText(day)});
    // The 15:00 is part of the translated text, while NoticeForMissingFixing waits for
    // MissingFixingHour, so the two have to change together.
    notice.body = FormatText(Tr("No fixing of {0} is stored by 15:00: the rate for invoices of {1} is not known yet."),
                             {ShortDayText(day), DayAndMonthText(day + 1)});
    notice.quiet = true;
    return notice;
}

std::string TooltipBody(const StoredFixing& fixing, bool stale)
{
    std::string body = FixingTitle(fixing.day) + "\n";
    for (const FixingRate& rate : fixing.rates)
        body += RateLine(rate, nullptr) + "\n";
    body += InvoicesFromText(fixing.day);
    if (stale) {
        body += '\n';
        body += StaleText(fixing.day);
    }
    return body;
}

std::string StaleText(DayNumber storedDay)
{
    // Names the first banking day after storedDay, even when later fixings are missing as well.
    return FormatText(Tr("Not up to date: the bank's fixing of {0} is not stored yet"),
                      {ShortDayText(NextBankingDay(storedDay))});
}

std::string TopBarLabel(const StoredFixing& fixing, const std::string& currency)
{
    const FixingRate* rate = RateOf(fixing.rates, currency);
    return rate ? RateLabel(rate->currency, rate->multiplier) + " " + RateText(rate->value) : std::string();
}

}  // namespace pelivar
