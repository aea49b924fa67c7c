#pragma once
// Numbers and dates as the user's language writes them. English keeps what the program has
// always written (the bank's own rate text, ISO dates), so that nothing an English user sees
// changes; Romanian writes a decimal comma and day.month.year, as Romanian accountants do.
// The machine-readable outputs (the companion's --history table, --for without --decimal-comma)
// never go through here: they are the same in every language.

#include <string>
#include <string_view>

#include "engine/DateTime.h"

namespace pelivar {

// A number written with a decimal point ("5.0960", "-0.0012", "+0.02") in the current
// language: in Romanian its point becomes a comma. Any other text is left as it is.
std::string RateText(std::string_view pointNumber);

// A day as a date field or a sentence writes it: "2027-01-04" in English, "04.01.2027" in
// Romanian.
std::string DayText(DayNumber day);
// The same for a date-time's date part.
std::string DateText(double dateTime);
// A date as the bank's documents write it ("2027-01-04") in the current language; any other
// text, one the program cannot read as a date, is left as it is.
std::string WrittenDateText(std::string_view isoDate);

// A day with its weekday and month name, where a sentence reads better so:
// "Monday, 4 January 2027" in English, "luni, 4 ianuarie 2027" in Romanian.
std::string LongDayText(DayNumber day);

// A month's name, month 1 to 12: "January" / "ianuarie".
const char* MonthName(int month);
// A month's short name as an axis writes it: "Jan" / "ian".
const char* MonthAbbreviation(int month);
// A weekday's name, 0 for Sunday to 6 for Saturday: "Monday" / "luni".
const char* WeekdayName(int weekday);

}  // namespace pelivar
