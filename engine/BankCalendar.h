#pragma once
// The National Bank of Romania's calendar: the days it publishes a fixing on (banking days:
// Monday to Friday but the legal holidays of the Labour Code, each from the year it began),
// Orthodox Easter, and Bucharest's time. Days are whole day numbers as in DateTime.h.
//
// A table of holidays can lag behind the law, so the calendar paces and words the program's
// requests; it never forbids one outright.

namespace pelivar {

// The first year the bank published a yearly document for.
constexpr int FirstYearlyDocumentYear = 2005;

// 1 January of FirstYearlyDocumentYear: nothing older is stored or fetched.
long FirstYearlyDocumentDay();

// day, or FirstYearlyDocumentDay when day is older.
long NotBeforeFirstYearlyDocument(long day);

// Orthodox Easter Sunday of a year (Gregorian date), as a whole day number.
long OrthodoxEaster(int year);
// A legal holiday on which the bank publishes nothing, by the law in force in that day's year.
bool IsLegalHoliday(long day);
// Saturday or Sunday.
bool IsWeekend(long day);
// A day the bank publishes a fixing on: not a weekend, not a legal holiday.
bool IsBankingDay(long day);
// The first banking day after day.
long NextBankingDay(long day);
// The last banking day before day.
long PreviousBankingDay(long day);
// The newest banking day on or before day.
long LatestBankingDay(long day);

// Bucharest's local date-time (EET, EEST from the last Sunday of March to the last Sunday of
// October, switching at 01:00 UTC) for a UTC date-time; both as days since 1899-12-30.
double BucharestFromUtc(double utc);

}  // namespace pelivar
