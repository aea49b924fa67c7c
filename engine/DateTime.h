#pragma once
// Date-times as the program counts them: days since 1899-12-30 00:00 local time in a double,
// the integral part the date, the fraction the time of day.

#include <optional>

#include "engine/CalendarDate.h"
#include <string>

namespace pelivar {

// A whole day: the days since 1899-12-30, a date-time's date part (WholeDay).
using DayNumber = long;

// The date-time at the start of day, its midnight.
constexpr double DayStart(DayNumber day)
{
    return static_cast<double>(day);
}

bool IsValidDate(int year, int month, int day);
// Day number of a valid date.
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int millisecond = 0);
CalendarDate DecodeDate(double dateTime);
CalendarDate DecodeDay(DayNumber day);
// Whole day number (the date part, rounded toward minus infinity).
DayNumber WholeDay(double dateTime);
// Time-of-day part in [0, 1).
double TimeOfDay(double dateTime);
// Time-of-day part in whole milliseconds, so that times of day compare exactly.
long MillisecondOfDay(double dateTime);
// The time of day in whole seconds, rounded to the nearest: a stored 13:30:02 is a hair above or
// below the exact value. The day's last half second stays 23:59:59 rather than turning into the
// first second of the same day; a value a hair below zero is a midnight, 0.
int SecondOfDay(double dateTime);
// The date part as "yyyy-mm-dd".
std::string IsoDateText(double dateTime);
// A whole day number's date as "yyyy-mm-dd".
std::string IsoDayText(DayNumber day);

// The time of day as "hh:mm:ss".
std::string ClockTimeText(double dateTime);
// "yyyy-mm-dd" (year up to 4 digits, month and day 1 or 2, blanks around allowed) as a day number.
std::optional<double> ParseIsoDate(const std::string& text);

}  // namespace pelivar
