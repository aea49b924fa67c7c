#pragma once
// Which of the bank's fixings applies to a day, as invoices use them: the fixing of a banking
// day applies to every day after it up to and including the next banking day.

#include <vector>

#include "engine/Platform.h"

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
// (any order) and the bank's date of today. Where the stored days skip one the calendar calls a
// banking day, the data are right: the bank did not publish. Past the newest stored fixing, a
// banking day before today whose fixing is missing is only not stored yet; one from today on
// is not published yet.
ApplicableFixing FindApplicableFixing(long day, const std::vector<long>& storedFixingDays, long bankToday);
// The same with today taken from the bank's clock (Clock::BankNow).
ApplicableFixing FindApplicableFixing(long day, const std::vector<long>& storedFixingDays, const Clock& clock);

}  // namespace pelivar
