#pragma once
// The rules that say which of the bank's fixings a job takes: an invoice the last fixing before
// its date, a day its own fixing, the month-end revaluation the fixing of the month's last
// banking day. Each is answered by the invoice rule on a day of its own.

#include <optional>
#include <string>

#include "engine/InvoiceAnswer.h"

namespace pelivar {

enum class RateRule {
    Invoice,   // the last fixing communicated before the day
    Day,       // the day's own fixing; on a day without one, the fixing that applies to it
    MonthEnd,  // the fixing of the last banking day of the day's month
};

// "invoice", "day", "month-end"; nullopt for anything else.
std::optional<RateRule> ParseRateRule(const std::string& name);
const char* RateRuleName(RateRule rule);

// The day the invoice rule is asked for to answer rule for day: the invoice day itself, the day
// after a day (whose last fixing before it is the day's own, when it has one), the day after
// the month's last day.
long RuleLookupDay(RateRule rule, long day);
// The day an answer for rule and day stands for: the day, or the month's last day.
long RuleAskedDay(RateRule rule, long day);

// The calendar days the bank's calendar leaves at most between a day and the last fixing before
// it (Christmas and New Year, Easter): five, once six (Easter Monday on 30 April 2035, then 1 May).
constexpr long StaleAfterDays = 5;
// An answer whose fixing is more than StaleAfterDays older than askedDay, and older than the
// calendar's last banking day before it: stored fixings are missing, no rule says so.
bool IsStale(long askedDay, long fixingDay);

// The answer for rule and day from history read over InvoiceDaysRead(RuleLookupDay(rule, day)).
InvoiceAnswer AnswerRule(RateRule rule, long day, RatesHistory history);
// The same, read from the store for the chosen currencies; never fetches.
inline InvoiceAnswer AnswerRule(RateRule rule, long day, const HistoryStore& store, const std::string& currencies)
{
    const DaySpan read = InvoiceDaysRead(RuleLookupDay(rule, day));
    return AnswerRule(rule, day, store.Read(currencies, DayStart(read.first), DayStart(read.last)));
}

// "the bank's fixing of 2026-03-02 is 12 days older than 2026-03-14: stored fixings are missing",
// the days written by dayText (IsoDayText, or the language's DayText), or "" when the answer is
// not stale.
std::string StaleAnswerText(long askedDay, long fixingDay, std::string (*dayText)(DayNumber));

}  // namespace pelivar
