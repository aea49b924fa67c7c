/*
 * Converts between calendar dates, times of day and the day count, and reads and writes them as
 * text. Dates go through integer arithmetic on 400-year eras, with DaysTo1970 shifting between the
 * 1970 count and the one from 1899-12-30. Times are the fraction left above the floor, so they run
 * forward from midnight even for negative values. EncodeDate checks nothing, which is why
 * ParseIsoDate calls IsValidDate first.
 */
#include "engine/DateTime.h"

#include <cmath>

#include "engine/AsciiText.h"

namespace pelivar {

namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
long DaysFromCivil(long y, long m, long d)
{
    // January and February count as the end of the year before, which puts the leap day last:
    // 2024-02-29 becomes day 365, counted from 0, of the year begun in March 2023.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr long DaysTo1970 = 25569;  // from 1899-12-30
constexpr double MillisecondsPerDay = 86400000.0;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A run of 1..maxDigits decimal digits from text[pos], or -1.
int Number(const std::string& text, std::size_t& pos, std::size_t maxDigits)
{
    std::size_t start = pos;
    int value = 0;
    // The digit limit also keeps value from overflowing; further digits stay unread, so a
    // five-digit year fails at the '-' the caller expects.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < maxDigits)
        value = value * 10 + (text[pos++] - '0');
    return pos == start ? -1 : value;
}

}  // namespace

bool IsValidDate(int year, int month, int day)
{
    static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= daysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

double EncodeDate(int year, int month, int day)
{
    return static_cast<double>(DaysFromCivil(year, month, day) + DaysTo1970);
}

double EncodeTime(int hour, int minute, int second, int millisecond)
{
    return ((hour * 60 + minute) * 60 + second) * 1000.0 / MillisecondsPerDay + millisecond / MillisecondsPerDay;
}

CalendarDate DecodeDate(double dateTime)
{
    // Inverse of DaysFromCivil.
    long z = WholeDay(dateTime) - DaysTo1970 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // The divisions take the leap days out before the division by 365. The last one matters on the
    // era's final day: 146096 gives year 399, where it would otherwise give 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

CalendarDate DecodeDay(DayNumber day)
{
    return DecodeDate(DayStart(day));
}

DayNumber WholeDay(double dateTime)
{
    // A plain cast would round toward zero: -0.25 is 18:00 on day -1, not a time on day 0.
    return static_cast<long>(std::floor(dateTime));
}

double TimeOfDay(double dateTime)
{
    return dateTime - std::floor(dateTime);
}

long MillisecondOfDay(double dateTime)
{
    long ms = std::lround(TimeOfDay(dateTime) * MillisecondsPerDay);
    // A time within the last half millisecond rounds up to a full day; the cap keeps it on its own
    // date.
    return ms >= 86400000 ? 86399999 : ms;
}

int SecondOfDay(double dateTime)
{
    constexpr double SecondsPerDay = 86400.0;
    // Without this, a value just below zero would have a fraction near 1 and come out as 86399.
    if (dateTime < 0 && dateTime * SecondsPerDay > -0.5)
        return 0;
    const long second = std::lround(TimeOfDay(dateTime) * SecondsPerDay);
    return static_cast<int>(second < 86400 ? second : 86399);
}

std::optional<double> ParseIsoDate(const std::string& text)
{
    const std::string trimmed = Trimmed(text);
    std::size_t pos = 0;
    const int year = Number(trimmed, pos, 4);
    if (year < 0 || pos >= trimmed.size() || trimmed[pos++] != '-')
        return std::nullopt;
    const int month = Number(trimmed, pos, 2);
    if (month < 0 || pos >= trimmed.size() || trimmed[pos++] != '-')
        return std::nullopt;
    const int day = Number(trimmed, pos, 2);
    // Text left over after the day is refused, so a date followed by a time does not parse.
    if (day < 0 || pos != trimmed.size() || !IsValidDate(year, month, day))
        return std::nullopt;
    return EncodeDate(year, month, day);
}

namespace {

// value in at least width digits, zeros in front. Not snprintf: the C library's formatter would add
// some 25 KB to the Windows programs.
std::string ZeroPadded(long value, std::size_t width)
{
    const std::string digits = std::to_string(value);
    return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
}

}  // namespace

std::string IsoDateText(double dateTime)
{
    const CalendarDate date = DecodeDate(dateTime);
    return ZeroPadded(date.year, 4) + "-" + ZeroPadded(date.month, 2) + "-" + ZeroPadded(date.day, 2);
}

std::string IsoDayText(DayNumber day)
{
    return IsoDateText(DayStart(day));
}

std::string ClockTimeText(double dateTime)
{
    // Rounding to milliseconds before cutting to seconds keeps a 13:30:02 stored a hair low from
    // showing as 13:30:01.
    const long second = MillisecondOfDay(dateTime) / 1000;
    return ZeroPadded(second / 3600, 2) + ":" + ZeroPadded(second / 60 % 60, 2) + ":" + ZeroPadded(second % 60, 2);
}

}  // namespace pelivar
