#include "RefreshSchedule.h"

#include <cstdio>

#include "BankCalendar.h"
#include "DateTime.h"

namespace pelivar {

namespace {

const char* const Section = "automatic";

// Compared in whole milliseconds: 13:00 is 13:00 whatever the day number's rounding.
bool BeforePublication(double bankNow)
{
    return MillisecondOfDay(bankNow) < MillisecondOfDay(EncodeTime(PublicationHour, 0, 0));
}

bool IsWeekday(long day)
{
    return !IsWeekend(day);
}

}  // namespace

long NewestPublishedFixing(double bankNow)
{
    const long today = WholeDay(bankNow);
    const long latest = LatestBankingDay(today);
    if (latest == today && BeforePublication(bankNow))
        return PreviousBankingDay(today);
    return latest;
}

bool AutomaticFetchDue(const RefreshSituation& s)
{
    const bool failedLast = s.last && s.last->failed;
    if (!s.storedDay)
        return true;
    // Compared in whole milliseconds, so a refresh time of 13:30:02 is reached at 13:30:02 exactly.
    if (MillisecondOfDay(s.refreshTime) > MillisecondOfDay(s.now))
        return false;

    const long bankToday = WholeDay(s.bankNow);
    const bool attemptedToday = s.last && WholeDay(s.last->bankTime) == bankToday && !failedLast;
    if (*s.storedDay < NewestPublishedFixing(s.bankNow)) {
        if (!s.last || failedLast || s.last->broughtNewer)
            return true;
        // A clock set back makes the last attempt look younger than it is: it does not count.
        const double since = s.bankNow - s.last->bankTime;
        return since < 0 || since >= EncodeTime(0, PacingMinutes, 0);
    }
    // A weekday without a fixing by the table: one look a day, after the usual publication.
    const bool tableHoliday = IsWeekday(bankToday) && !IsBankingDay(bankToday);
    return tableHoliday && *s.storedDay < bankToday && !attemptedToday && !BeforePublication(s.bankNow);
}

std::optional<RefreshAttempt> ReadLastAttempt(const ProfileFile& profile, const std::string& file)
{
    if (file.empty())
        return std::nullopt;
    const std::string when = profile.ReadString(file, Section, "attempt", "");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(when.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6 ||
        !IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    RefreshAttempt attempt;
    attempt.bankTime = EncodeDate(year, month, day) + EncodeTime(hour, minute, second);
    const std::string result = profile.ReadString(file, Section, "result", "");
    attempt.broughtNewer = result == "newer";
    attempt.failed = result == "failed";
    return attempt;
}

bool WriteLastAttempt(ProfileFile& profile, const std::string& file, const RefreshAttempt& attempt)
{
    if (file.empty())
        return false;
    const long second = MillisecondOfDay(attempt.bankTime) / 1000;
    char time[16];
    std::snprintf(time, sizeof time, " %02ld:%02ld:%02ld", second / 3600, second / 60 % 60, second % 60);
    const std::string when = IsoDateText(attempt.bankTime) + time;
    const char* result = attempt.failed ? "failed" : attempt.broughtNewer ? "newer" : "same";
    // Written in two steps; a reader that comes between sees a new time with the old result,
    // which at worst paces one check too many or too few.
    return profile.WriteString(file, Section, "attempt", when) && profile.WriteString(file, Section, "result", result);
}

}  // namespace pelivar
