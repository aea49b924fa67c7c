/*
 * Works out on which days a fixing is expected, and turns UTC into Bucharest time. Dates become
 * whole day numbers, and the tests are arithmetic on these: the weekday is a remainder by 7, the
 * holidays come from a table of fixed dates and one of offsets from Orthodox Easter. IsBankingDay
 * joins both tests, and the searches for a neighbouring banking day step one day at a time until
 * it holds.
 */
#include "engine/BankCalendar.h"

#include "engine/DateTime.h"

namespace pelivar {

namespace {

// Day 0 (1899-12-30) was a Saturday.
int DaysSinceSaturday(long day)
{
    // The second remainder keeps days before day 0 in 0..6: day -1, a Friday, gives -1, then 6.
    return static_cast<int>(((day % 7) + 7) % 7);
}

long Day(int year, int month, int day)
{
    return WholeDay(EncodeDate(year, month, day));
}

long LastSundayOf(int year, int month)
{
    const int nextMonthYear = month == 12 ? year + 1 : year;
    const int nextMonth = month == 12 ? 1 : month + 1;
    long day = Day(nextMonthYear, nextMonth, 1) - 1;
    while (DaysSinceSaturday(day) != 1)
        --day;
    return day;
}

// A fixed-date holiday: month, day, and the first year the law made it one (0: always).
struct FixedHoliday {
    int month;
    int day;
    int since;
};

constexpr FixedHoliday FixedHolidays[] = {
    {1, 1, 0},    {1, 2, 0},     {1, 6, 2024},   {1, 7, 2024}, {1, 24, 2017}, {5, 1, 0},
    {6, 1, 2017}, {8, 15, 2009}, {11, 30, 2012}, {12, 1, 0},   {12, 25, 0},   {12, 26, 0},
};

// A holiday counted from Orthodox Easter Sunday: the offset in days and the first year.
struct EasterHoliday {
    int offset;
    int since;
};

constexpr EasterHoliday EasterHolidays[] = {
    {-2, 2018},  // Good Friday
    {0, 0},      // Easter Sunday
    {1, 0},      // Easter Monday
    {49, 2009},  // Pentecost Sunday
    {50, 2009},  // Whit Monday
};

}  // namespace

long FirstYearlyDocumentDay()
{
    return Day(FirstYearlyDocumentYear, 1, 1);
}

long NotBeforeFirstYearlyDocument(long day)
{
    return day < FirstYearlyDocumentDay() ? FirstYearlyDocumentDay() : day;
}

long OrthodoxEaster(int year)
{
    // Meeus' Julian computus, then the Julian date moved onto the Gregorian calendar.
    const int a = year % 4;
    const int b = year % 7;
    const int c = year % 19;
    const int d = (19 * c + 15) % 30;
    const int e = (2 * a + 4 * b - d + 34) % 7;
    const int month = (d + e + 114) / 31;
    const int day = (d + e + 114) % 31 + 1;
    // The calendars drift apart, so the gap is computed: 20 - 5 - 2 = 13 days for 2024, whose
    // Julian 22 April becomes 5 May.
    return Day(year, month, day) + (year / 100 - year / 400 - 2);
}

bool IsWeekend(long day)
{
    return DaysSinceSaturday(day) < 2;
}

bool IsLegalHoliday(long day)
{
    const CalendarDate date = DecodeDay(day);
    for (const FixedHoliday& holiday : FixedHolidays) {
        if (date.month == holiday.month && date.day == holiday.day && date.year >= holiday.since)
            return true;
    }
    const long easter = OrthodoxEaster(date.year);
    for (const EasterHoliday& holiday : EasterHolidays) {
        // The year must pass too: Good Friday counts from 2018 on, while a since of 0 lets every
        // later year through.
        if (day == easter + holiday.offset && date.year >= holiday.since)
            return true;
    }
    return false;
}

bool IsBankingDay(long day)
{
    return !IsWeekend(day) && !IsLegalHoliday(day);
}

long NextBankingDay(long day)
{
    // Stepping before the test leaves day itself out, even when it is a banking day.
    do
        ++day;
    while (!IsBankingDay(day));
    return day;
}

long PreviousBankingDay(long day)
{
    do
        --day;
    while (!IsBankingDay(day));
    return day;
}

long LatestBankingDay(long day)
{
    return IsBankingDay(day) ? day : PreviousBankingDay(day);
}

double BucharestFromUtc(double utc)
{
    constexpr double Hour = 1.0 / 24.0;
    const int year = DecodeDate(utc).year;
    const double summerStart = static_cast<double>(LastSundayOf(year, 3)) + Hour;
    const double summerEnd = static_cast<double>(LastSundayOf(year, 10)) + Hour;
    // Both limits are in UTC, so the local hour that repeats in October stays unambiguous here.
    const bool summer = utc >= summerStart && utc < summerEnd;
    return utc + (summer ? 3 : 2) * Hour;
}

}  // namespace pelivar
