/*
 * Finds the stored fixing that covers a day, or says why there is none. Two passes over the stored
 * days, which may come unsorted, pick the newest fixing before the day and the one that follows
 * it. When both exist, the stored data alone settle the range; otherwise the bank calendar and
 * bankToday decide the answer.
 */
#include "engine/ApplicableFixing.h"

#include <optional>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"

namespace pelivar {

ApplicableFixing FindApplicableFixing(long day, const std::vector<long>& storedFixingDays, long bankToday)
{
    std::optional<long> before;  // the newest stored fixing before day
    std::optional<long> after;   // the first stored fixing after that one
    for (const long fixing : storedFixingDays) {
        if (fixing < day && (!before || fixing > *before))
            before = fixing;
    }
    for (const long fixing : storedFixingDays) {
        if (before && fixing > *before && (!after || fixing < *after))
            after = fixing;
    }

    ApplicableFixing result;
    if (!before) {
        const long due = PreviousBankingDay(day);
        if (due >= bankToday) {
            result.answer = ApplicableFixing::Answer::NotPublishedYet;
            result.fixingDay = due;
        }
        return result;
    }
    result.fixingDay = *before;
    result.firstDay = *before + 1;
    if (after) {
        // A later fixing is stored: this one held until that day, whatever the calendar says.
        result.answer = ApplicableFixing::Answer::Known;
        // before is the newest fixing earlier than day, so after is day itself or later, and the
        // range always holds day.
        result.lastDay = *after;
        return result;
    }
    const long next = NextBankingDay(*before);
    if (day <= next) {
        result.answer = ApplicableFixing::Answer::Known;
        result.lastDay = next;
    } else if (next >= bankToday) {
        result.answer = ApplicableFixing::Answer::NotPublishedYet;
        // This can be later than next: with next a Monday and day that Wednesday, the fixing
        // awaited is Tuesday's.
        result.fixingDay = PreviousBankingDay(day);
    } else {
        result.answer = ApplicableFixing::Answer::NotStored;
        result.fixingDay = next;
    }
    return result;
}

ApplicableFixing FindApplicableFixing(long day, const std::vector<long>& storedFixingDays, const Clock& clock)
{
    return FindApplicableFixing(day, storedFixingDays, WholeDay(clock.BankNow()));
}

}  // namespace pelivar
