#include "engine/RefreshSchedule.h"

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"

namespace pelivar {

namespace {

const char* const Section = "automatic";

// Compared in whole milliseconds: 13:00 is 13:00 whatever the day number's rounding.
bool BeforePublication(double bankNow)
{
    return MillisecondOfDay(bankNow) < MillisecondOfDay(EncodeTime(PublicationHour, 0, 0));
}

// "hh:mm:ss" with two digits each, as ClockTimeText writes it; nullopt for anything else.
std::optional<double> ParseClockTime(const std::string& text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char high = text[i * 3];
        const char low = text[i * 3 + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9')
            return std::nullopt;
        parts[i] = (high - '0') * 10 + (low - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return EncodeTime(parts[0], parts[1], parts[2]);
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

long NewestFixingOut(double bankNow, const std::optional<RefreshAttempt>& last)
{
    const long newest = NewestPublishedFixing(bankNow);
    const long today = WholeDay(bankNow);
    if (newest != today || !last || last->failed || last->broughtNewer)
        return newest;
    const double since = bankNow - last->bankTime;
    const bool foundLate = WholeDay(last->bankTime) == today && !BeforePublication(last->bankTime) && since >= 0 &&
                           since < EncodeTime(0, PacingMinutes, 0);
    return foundLate ? PreviousBankingDay(today) : newest;
}

bool RefreshTimeHasCome(double refreshTime, double now)
{
    return MillisecondOfDay(refreshTime) <= MillisecondOfDay(now);
}

bool AutomaticFetchDue(const RefreshSituation& s)
{
    const bool failedLast = s.last && s.last->failed;
    if (!s.storedDay)
        return true;
    if (!RefreshTimeHasCome(s.refreshTime, s.now))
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
    // "yyyy-mm-dd hh:mm:ss", as written below.
    const std::string when = profile.ReadString(file, Section, "attempt", "");
    const std::optional<double> day =
        when.size() == 19 && when[10] == ' ' ? ParseIsoDate(when.substr(0, 10)) : std::nullopt;
    const std::optional<double> time = day ? ParseClockTime(when.substr(11)) : std::nullopt;
    if (!time)
        return std::nullopt;
    RefreshAttempt attempt;
    attempt.bankTime = *day + *time;
    const std::string result = profile.ReadString(file, Section, "result", "");
    attempt.broughtNewer = result == "newer";
    attempt.failed = result == "failed";
    return attempt;
}

bool WriteLastAttempt(ProfileFile& profile, const std::string& file, const RefreshAttempt& attempt)
{
    if (file.empty())
        return false;
    const std::string when = IsoDateText(attempt.bankTime) + " " + ClockTimeText(attempt.bankTime);
    const char* result = attempt.failed ? "failed" : attempt.broughtNewer ? "newer" : "same";
    // Written in two steps; a reader that comes between sees a new time with the old result,
    // which at worst paces one check too many or too few.
    return profile.WriteString(file, Section, "attempt", when) && profile.WriteString(file, Section, "result", result);
}

}  // namespace pelivar
