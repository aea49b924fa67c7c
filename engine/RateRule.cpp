/*
 * Turns every rule into the same question, the last fixing before some day, by moving the day
 * before the invoice lookup. The staleness check works apart from that lookup: it takes the day an
 * answer stands for, not the moved one.
 */
#include "engine/RateRule.h"

#include <utility>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

// Steps back one day from the first of the next month, so leap years need no table; 2026-12-10
// goes through 2027-01-01 to 2026-12-31.
long LastDayOfMonth(long day)
{
    const CalendarDate date = DecodeDay(day);
    const int year = date.month == 12 ? date.year + 1 : date.year;
    const int month = date.month == 12 ? 1 : date.month + 1;
    return WholeDay(EncodeDate(year, month, 1)) - 1;
}

}  // namespace

std::optional<RateRule> ParseRateRule(const std::string& name)
{
    // A rule added to the enum must be listed here too, or its name will not parse.
    for (const RateRule rule : {RateRule::Invoice, RateRule::Day, RateRule::MonthEnd}) {
        if (name == RateRuleName(rule))
            return rule;
    }
    return std::nullopt;
}

const char* RateRuleName(RateRule rule)
{
    switch (rule) {
    case RateRule::Invoice:
        return "invoice";
    case RateRule::Day:
        return "day";
    case RateRule::MonthEnd:
        return "month-end";
    }
    return "";
}

long RuleLookupDay(RateRule rule, long day)
{
    // The invoice lookup leaves out its own day, hence the added one: month-end for 2026-03-10
    // looks up 2026-04-01, so a fixing of 2026-03-31 counts.
    return rule == RateRule::Invoice ? day : RuleAskedDay(rule, day) + 1;
}

long RuleAskedDay(RateRule rule, long day)
{
    return rule == RateRule::MonthEnd ? LastDayOfMonth(day) : day;
}

bool IsStale(long askedDay, long fixingDay)
{
    // A gap the calendar itself leaves is no sign of a missing fixing, however long.
    return askedDay - fixingDay > StaleAfterDays && fixingDay < PreviousBankingDay(askedDay);
}

InvoiceAnswer AnswerRule(RateRule rule, long day, RatesHistory history)
{
    return AnswerInvoiceDay(RuleLookupDay(rule, day), std::move(history));
}

std::string StaleAnswerText(long askedDay, long fixingDay, std::string (*dayText)(DayNumber))
{
    if (!IsStale(askedDay, fixingDay))
        return "";
    return FormatText(Tr("the bank's fixing of {0} is {1} days older than {2}: stored fixings are missing"),
                      {dayText(fixingDay), std::to_string(askedDay - fixingDay), dayText(askedDay)});
}

}  // namespace pelivar
