#pragma once
// When an automatic fetch of the daily document is worth making: the user's refresh time of
// day, the bank's calendar, and what the last automatic attempt brought. The tray program and
// the companion share that last attempt through a small file in the program folder.

#include <optional>
#include <string>

#include "engine/Platform.h"

namespace pelivar {

// Minutes an automatic fetch waits after one that brought nothing newer (a late fixing).
constexpr int PacingMinutes = 10;
// The bank publishes a banking day's fixing shortly after 13:00 Bucharest time, never before.
constexpr int PublicationHour = 13;

// The last automatic attempt.
struct RefreshAttempt {
    double bankTime = 0;        // when it was made, Bucharest time
    bool broughtNewer = false;  // a fetch that brought the fixing it was due for
    bool failed = false;        // a failed fetch: the next check may try again at once
};

// The newest fixing the bank can have published by bankNow (Bucharest time): today's once
// 13:00 has passed on a banking day, else the banking day before.
long NewestPublishedFixing(double bankNow);
// The same, less today's fixing while the last automatic attempt, made after 13:00 today less
// than PacingMinutes ago, found the bank late with it: until the next attempt is due, the
// program knows that it is not out yet.
long NewestFixingOut(double bankNow, const std::optional<RefreshAttempt>& last);

// The user's refresh time of day has come by now (local time; only the times of day count),
// compared in whole milliseconds so that a refresh time of 13:30:02 comes at 13:30:02 exactly.
bool RefreshTimeHasCome(double refreshTime, double now);

struct RefreshSituation {
    double now = 0;                 // the user's local time
    double bankNow = 0;             // Bucharest time
    double refreshTime = 0;         // the user's refresh time of day (only the time of day counts)
    std::optional<long> storedDay;  // the stored document's date; nullopt when none is usable
    std::optional<RefreshAttempt> last;
};

// True when an automatic fetch is due:
//  - with no usable stored document, at once, whatever the time of day: any rates beat none;
//  - else only once the refresh time of day has come, and
//    - when the bank can have published a fixing newer than the stored one, unless the last
//      attempt found nothing newer less than PacingMinutes ago;
//    - on a weekday the calendar calls a holiday, once that day (a table can lag the law).
bool AutomaticFetchDue(const RefreshSituation& situation);

// The last automatic attempt, as kept in the program folder (file: "" when unknown).
std::optional<RefreshAttempt> ReadLastAttempt(const ProfileFile& profile, const std::string& file);
// Keeps the attempt; false when the file could not be written (pacing then stays in memory).
bool WriteLastAttempt(ProfileFile& profile, const std::string& file, const RefreshAttempt& attempt);

}  // namespace pelivar
