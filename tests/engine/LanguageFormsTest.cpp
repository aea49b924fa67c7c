/*
 * Checks how rates, dates and the names of months and weekdays are written in English and in
 * Romanian. The language is one setting for the whole program, so the tests call UseLanguage
 * before each group of checks and the text functions follow it. Each test sets English again when
 * it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/DateTime.h"
#include "engine/LanguageForms.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"

namespace pelivar {
namespace {

DayNumber Day(int year, int month, int day)
{
    return WholeDay(EncodeDate(year, month, day));
}

// English writes what the program always wrote; Romanian a decimal comma and day.month.year,
// and only where the text is a number or a date.
TEST(LanguageForms, NumbersAndDatesInEachLanguage)
{
    struct Case {
        const char* text;
        const char* english;
        const char* romanian;
    };
    // Romanian changes the point only in a plain number, whose sign and digits stay as they are. A
    // text with letters, with two points or with no digit comes back untouched in both languages.
    const Case numbers[] = {
        {"5.0960", "5.0960", "5,0960"},
        {"+0.0012", "+0.0012", "+0,0012"},
        {"-0.02", "-0.02", "-0,02"},
        {"100", "100", "100"},
        {"n/a", "n/a", "n/a"},
        {"1.2.3", "1.2.3", "1.2.3"},
        {".", ".", "."},
        {"", "", ""},
    };
    // Made before the first switch, so English is set again however the test is left, and later
    // tests do not run in Romanian.
    const ScopeExit english([] { UseLanguage(Language::English); });
    for (const Case& c : numbers) {
        UseLanguage(Language::English);
        EXPECT_EQ(RateText(c.text), c.english) << c.text;
        UseLanguage(Language::Romanian);
        EXPECT_EQ(RateText(c.text), c.romanian) << c.text;
    }

    struct DayCase {
        DayNumber day;
        const char* english;
        const char* englishLong;
        const char* romanian;
        const char* romanianLong;
    };
    // The letters outside ASCII are written as UTF-8 bytes. A hex escape takes in every hex digit
    // that follows, so the next character must not be 0-9 or a-f; here m, t, i and the comma end
    // them.
    const DayCase days[] = {
        {Day(2027, 1, 4), "2027-01-04", "Monday, 4 January 2027", "04.01.2027", "luni, 4 ianuarie 2027"},
        {Day(2026, 12, 31), "2026-12-31", "Thursday, 31 December 2026", "31.12.2026", "joi, 31 decembrie 2026"},
        {Day(2024, 2, 29), "2024-02-29", "Thursday, 29 February 2024", "29.02.2024", "joi, 29 februarie 2024"},
        {Day(2027, 5, 1), "2027-05-01", "Saturday, 1 May 2027", "01.05.2027",
         "s\xc3\xa2mb\xc4\x83t\xc4\x83, 1 mai 2027"},
        {Day(2027, 8, 15), "2027-08-15", "Sunday, 15 August 2027", "15.08.2027", "duminic\xc4\x83, 15 august 2027"},
        {Day(2027, 3, 2), "2027-03-02", "Tuesday, 2 March 2027", "02.03.2027", "mar\xc8\x9bi, 2 martie 2027"},
    };
    for (const DayCase& c : days) {
        UseLanguage(Language::English);
        EXPECT_EQ(DayText(c.day), c.english);
        // 0.75 adds 18 hours; DateText must still write the same day, without the time.
        EXPECT_EQ(DateText(DayStart(c.day) + 0.75), c.english);
        EXPECT_EQ(LongDayText(c.day), c.englishLong);
        UseLanguage(Language::Romanian);
        EXPECT_EQ(DayText(c.day), c.romanian);
        EXPECT_EQ(LongDayText(c.day), c.romanianLong);
    }
}

TEST(LanguageForms, EveryMonthAndWeekdayHasItsName)
{
    const ScopeExit english([] { UseLanguage(Language::English); });
    UseLanguage(Language::Romanian);
    const char* const months[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                                  "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_STREQ(MonthName(month), months[month - 1]);
    EXPECT_STREQ(MonthAbbreviation(11), "nov");
    // Weekdays count from 0 for Sunday, so 3 is Wednesday and 5 is Friday.
    EXPECT_STREQ(WeekdayName(3), "miercuri");
    EXPECT_STREQ(WeekdayName(5), "vineri");
    UseLanguage(Language::English);
    EXPECT_STREQ(MonthAbbreviation(11), "Nov");
    EXPECT_STREQ(WeekdayName(0), "Sunday");
}

}  // namespace
}  // namespace pelivar
