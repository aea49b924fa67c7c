#pragma once
// Which of the bank's fixings applies to a day, as invoices use them: the fixing of a banking
// day applies to every day after it up to and including the next banking day.

#include <string>
#include <vector>

#include "engine/RatesHistory.h"

namespace pelivar {

struct ApplicableFixing {
    enum class Answer {
        Known,            // fixingDay applies to firstDay..lastDay, and day is one of them
        NotPublishedYet,  // its fixing comes on fixingDay (Bucharest time, after 13:00)
        NotStored,        // the fixing of fixingDay should be out but is not stored
        NoStoredFixing,   // nothing stored before day (older than what is kept, or no data)
    };
    Answer answer = Answer::NoStoredFixing;
    long fixingDay = 0;
    long firstDay = 0;
    long lastDay = 0;
};

// The days to read around a day to find the fixing that applies to it: the bank never went a
// month without a fixing, and the next fixing, which ends the days a fixing covers, is never
// more than a few days after the day.
constexpr long FixingDaysReadBefore = 31;
constexpr long FixingDaysReadAfter = 10;

// The fixing that applies to day (whole days as in DateTime.h), given the stored fixing days
// (any order), the spans of days the stored documents answer for, and the newest fixing the
// bank can have published. Inside those spans the data are right: a banking day with no fixing
// is one the bank skipped, a fixing on a holiday is real. Outside them the calendar says which
// days have a fixing; one that is missing is not stored yet, or, when it is newer than
// newestPublished, not published yet. An older fixing never stands in for a missing one.
ApplicableFixing FindApplicableFixing(long day, const std::vector<long>& storedFixingDays,
                                      const std::vector<DaySpan>& answered, long newestPublished);
// The same for what HistoryStore::Read brought.
ApplicableFixing FindApplicableFixing(long day, const RatesHistory& history);

// The fixings the stored documents lack from first to last (whole days): days the calendar
// expects one on, outside what the documents answer for, and published. Oldest first, as runs
// of banking days; none when nothing at all is stored.
std::vector<DaySpan> MissingFixings(const RatesHistory& history, long first, long last);
// "the bank's fixing of 2026-12-29 is not stored yet", or "the bank's fixings of 2026-12-29 to
// 2026-12-31 are not stored yet", for a span MissingFixings gave.
std::string MissingFixingsText(const DaySpan& missing);

}  // namespace pelivar
