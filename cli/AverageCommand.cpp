/*
 * Turns the text of a month or year into a request and answers it with the average rates of that
 * period, as output text, messages and a status. AveragePeriod does the parsing; AverageCommand
 * then fetches what is due, reads the store, has the average computed and formats it. The fetch
 * has to come before the read, which sees only what is stored by then. Messages gather in err even
 * when the answer succeeds, so only the status tells failure from a warning.
 */
#include "cli/AverageCommand.h"

#include <algorithm>

#include "cli/PassedOverText.h"
#include "cli/TerminalText.h"
#include "engine/ApplicableFixing.h"
#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/RateAverage.h"
#include "engine/RatesHistory.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

std::string Failure(const std::string& text)
{
    return "pelivar-rates: " + text + "\n";
}

// Holds for 0 to 99 only: 7 gives "07", while 100 would put ':' in the first place, the character
// after '9'.
std::string TwoDigits(int value)
{
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

std::string MonthText(int year, int month)
{
    return std::to_string(year) + "-" + TwoDigits(month);
}

// ASCII digits only, and at least one. std::stoi by itself would also take a sign or leading
// spaces, such as "+202", and would throw on text without a number.
bool Digits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The answer's first line. Without --decimal-comma it is for scripts: the same words in every
// language.
std::string Heading(const RateAverage& average, bool translated)
{
    // Both texts are evaluated at each call, so Tr runs even when the English one is chosen.
    const auto text = [translated](const char* english, const char* inLanguage) {
        return translated ? inLanguage : english;
    };
    if (average.month != 0) {
        const char* format = average.ended
                                 ? text("Average of {0}: the mean of the bank's {1} fixings of {2} to {3}\n",
                                        Tr("Average of {0}: the mean of the bank's {1} fixings of {2} to {3}\n"))
                                 : text(
                                       "Average of {0} so far (the month has not ended): the mean of the bank's {1} "
                                       "fixings of {2} to {3}\n",
                                       Tr("Average of {0} so far (the month has not ended): the mean of the bank's "
                                          "{1} fixings of {2} to {3}\n"));
        return FormatText(format, {MonthText(average.year, average.month), std::to_string(average.fixings),
                                   IsoDayText(average.firstFixing), IsoDayText(average.lastFixing)});
    }
    const char* format = average.ended
                             ? text("Average of {0}: the mean of the bank's monthly averages of {1} to {2}\n",
                                    Tr("Average of {0}: the mean of the bank's monthly averages of {1} to {2}\n"))
                             : text(
                                   "Average of {0} so far (the year has not ended): the mean of the bank's monthly "
                                   "averages of {1} to {2}\n",
                                   Tr("Average of {0} so far (the year has not ended): the mean of the bank's "
                                      "monthly averages of {1} to {2}\n"));
    return FormatText(format, {std::to_string(average.year), MonthText(average.year, average.firstMonth),
                               MonthText(average.year, average.lastMonth)});
}

}  // namespace

// "2026" sets the year alone and "2026-03" the month 3 as well; "2026-3" fails on its length,
// "2026-13" on its month and "1899" on its year.
std::optional<AverageRequest> AveragePeriod(const std::string& text)
{
    AverageRequest request;
    // Checked first, because the substr calls and text[4] below rely on these lengths.
    if (text.size() != 4 && text.size() != 7)
        return std::nullopt;
    if (!Digits(text.substr(0, 4)))
        return std::nullopt;
    request.year = std::stoi(text.substr(0, 4));
    if (text.size() == 7) {
        if (text[4] != '-' || !Digits(text.substr(5)))
            return std::nullopt;
        request.month = std::stoi(text.substr(5));
        if (request.month < 1 || request.month > 12)
            return std::nullopt;
    }
    if (request.year < 1900)
        return std::nullopt;
    return request;
}

// A month of 0 in the request means the whole year. Every failing return sets status 1 and leaves
// out empty, as out is filled only at the very end.
CommandOutput AverageCommand(Platform& platform, const RatesEngine& engine, const AverageRequest& request,
                             const std::function<void(const std::function<void()>& fetch)>& whileFetching)
{
    CommandOutput output;
    HistoryStore store(platform, engine);
    if (store.Folder().empty()) {
        output.status = 1;
        output.err = Failure(Tr("no rates: the program folder is unknown"));
        return output;
    }
    const long today = WholeDay(platform.clock->BankNow());
    const DaySpan days = request.month != 0 ? MonthDays(request.year, request.month) : YearDays(request.year);
    const std::string period =
        request.month != 0 ? MonthText(request.year, request.month) : std::to_string(request.year);

    // A period that has not begun asks for no fetch and is answered as Future below. One under way
    // is fetched up to today only: on 10 December, December is asked for from the 1st to the 10th.
    if (!request.offline && days.first <= today) {
        HistoryFetch fetch;
        // The callback must run its argument before it returns, since the result is a local taken
        // by reference. If it never runs it, nothing is fetched and no failure is reported.
        whileFetching([&] { fetch = store.FetchDue(DayStart(days.first), DayStart(std::min(days.last, today))); });
        // Not fatal: the stored fixings may still suffice, so the status is left alone here.
        if (!fetch.failed.empty())
            output.err +=
                Failure(FormatText(Tr("the bank's rates of {0} could not be fetched; what was stored is used"),
                                   {YearListText(fetch.failed)}));
    }

    const RatesHistory history = store.Read(engine.Currencies, DayStart(days.first), DayStart(days.last));
    output.err += PassedOverText(history);
    const RateAverage average = request.month != 0 ? AverageOfMonth(request.year, request.month, history, today)
                                                   : AverageOfYear(request.year, history, today);
    // Empty after an online run, where the fetch has already been tried and the advice would not
    // help.
    const char* fetchThem = request.offline ? Tr(" (run without --offline to fetch them)") : "";
    switch (average.answer) {
    case RateAverage::Answer::Known:
        break;
    case RateAverage::Answer::Future:
        output.status = 1;
        output.err += Failure(FormatText(Tr("no average of {0}: it has not begun"), {period}));
        return output;
    case RateAverage::Answer::NoStoredFixing:
        output.status = 1;
        // For a period that ends before the first yearly document, a note about that takes the
        // place of the advice to fetch.
        output.err +=
            Failure(FormatText(Tr("no average of {0}: no fixing of it is stored{1}"),
                               {period, days.last < FirstYearlyDocumentDay() ? FirstYearlyDocumentNote(days.last)
                                                                             : std::string(fetchThem)}));
        return output;
    case RateAverage::Answer::Missing:
        output.status = 1;
        for (const DaySpan& missing : average.missing)
            output.err +=
                Failure(FormatText(Tr("no average of {0}: {1}{2}"), {period, MissingFixingsText(missing), fetchThem}));
        return output;
    }
    // A currency left out does not fail the command by itself; if no other has a rate, the check
    // for empty lines below does.
    for (const std::string& currency : average.changed)
        output.err += Failure(FormatText(Tr("{0} is left out: the bank changed its multiplier in {1}"),
                                         {TerminalFieldText(currency), period}));

    std::string lines;
    for (const AverageRate& rate : average.rates) {
        std::string value = PointText(rate.value);
        if (request.decimalComma)
            std::replace(value.begin(), value.end(), '.', ',');
        lines += TerminalFieldText(RateLabel(rate.currency, rate.multiplier)) + "\t" + value + "\n";
    }
    // Without this a heading with no rates under it would pass for an answer.
    if (lines.empty()) {
        output.status = 1;
        output.err += Failure(FormatText(Tr("the bank's fixings of {0} have no rate for {1}"),
                                         {period, TerminalFieldText(engine.Currencies)}));
        return output;
    }
    // The decimal comma also selects the translated heading, so plain output keeps both the point
    // and the English words.
    output.out = Heading(average, request.decimalComma) + lines;
    return output;
}

}  // namespace pelivar
