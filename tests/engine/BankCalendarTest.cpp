#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "tests/support/TestSupport.h"
#include "engine/Platform.h"

namespace pelivar {
namespace {

using test::Day;

std::string Text(long day)
{
    return IsoDateText(static_cast<double>(day));
}

TEST(BankCalendar, OrthodoxEasterFrom2005To2035)
{
    struct Case {
        int year, month, day;
    };
    const Case cases[] = {
        {2005, 5, 1},  {2006, 4, 23}, {2007, 4, 8},  {2008, 4, 27}, {2009, 4, 19}, {2010, 4, 4},  {2011, 4, 24},
        {2012, 4, 15}, {2013, 5, 5},  {2014, 4, 20}, {2015, 4, 12}, {2016, 5, 1},  {2017, 4, 16}, {2018, 4, 8},
        {2019, 4, 28}, {2020, 4, 19}, {2021, 5, 2},  {2022, 4, 24}, {2023, 4, 16}, {2024, 5, 5},  {2025, 4, 20},
        {2026, 4, 12}, {2027, 5, 2},  {2028, 4, 16}, {2029, 4, 8},  {2030, 4, 28}, {2031, 4, 13}, {2032, 5, 2},
        {2033, 4, 24}, {2034, 4, 9},  {2035, 4, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(Text(OrthodoxEaster(c.year)), Text(Day(c.year, c.month, c.day)));
        EXPECT_FALSE(IsBankingDay(OrthodoxEaster(c.year) + 1)) << "Easter Monday";
    }
}

// Every weekday of these years is a banking day but the listed ones.
TEST(BankCalendar, WeekdaysWithoutAFixing2024To2027)
{
    struct Year {
        int year;
        std::vector<std::pair<int, int>> closed;  // day, month
    };
    const Year years[] = {
        {2024, {{1, 1}, {2, 1}, {24, 1}, {1, 5}, {3, 5}, {6, 5}, {24, 6}, {15, 8}, {25, 12}, {26, 12}}},
        {2025,
         {{1, 1},
          {2, 1},
          {6, 1},
          {7, 1},
          {24, 1},
          {18, 4},
          {21, 4},
          {1, 5},
          {9, 6},
          {15, 8},
          {1, 12},
          {25, 12},
          {26, 12}}},
        {2026, {{1, 1}, {2, 1}, {6, 1}, {7, 1}, {10, 4}, {13, 4}, {1, 5}, {1, 6}, {30, 11}, {1, 12}, {25, 12}}},
        {2027, {{1, 1}, {6, 1}, {7, 1}, {30, 4}, {3, 5}, {1, 6}, {21, 6}, {30, 11}, {1, 12}}},
    };
    for (const Year& year : years) {
        std::vector<long> closed;
        for (const auto& [day, month] : year.closed)
            closed.push_back(Day(year.year, month, day));
        int weekdays = 0;
        for (long day = Day(year.year, 1, 1); day <= Day(year.year, 12, 31); ++day) {
            if (IsWeekend(day))
                continue;
            ++weekdays;
            const bool listed = std::find(closed.begin(), closed.end(), day) != closed.end();
            EXPECT_EQ(IsBankingDay(day), !listed) << Text(day);
            EXPECT_EQ(IsLegalHoliday(day), listed) << Text(day);
        }
        EXPECT_GE(weekdays, 260) << year.year;
    }
}

TEST(BankCalendar, WeekendsAreSaturdayAndSunday)
{
    // 2026-12-12 is a Saturday.
    const long saturday = Day(2026, 12, 12);
    EXPECT_TRUE(IsWeekend(saturday));
    EXPECT_TRUE(IsWeekend(saturday + 1));
    for (long day = saturday + 2; day < saturday + 7; ++day)
        EXPECT_FALSE(IsWeekend(day)) << Text(day);
    EXPECT_TRUE(IsWeekend(Day(1899, 12, 30)));
    EXPECT_TRUE(IsWeekend(Day(1899, 12, 24)));  // before day 0
    EXPECT_FALSE(IsBankingDay(saturday));
}

// Holidays count only from the year the law made them.
TEST(BankCalendar, HolidaysApplyFromTheYearTheyBegan)
{
    struct Case {
        int year, month, day;
        bool holiday;
    };
    const Case cases[] = {
        {2023, 1, 6, false},   {2024, 1, 6, true},  // a Saturday in 2024: still the holiday
        {2016, 1, 25, false},  {2017, 1, 24, true},   {2016, 6, 1, false},   {2017, 6, 1, true},
        {2017, 4, 14, false},  {2018, 4, 6, true},  // Good Friday
        {2008, 6, 16, false},  {2009, 6, 8, true},  // Whit Monday
        {2008, 6, 15, false},  {2009, 6, 7, true},  // Pentecost Sunday
        {2008, 8, 15, false},  {2009, 8, 15, true},   {2011, 11, 30, false}, {2012, 11, 30, true},
        {2005, 1, 3, false},   {2005, 1, 2, true},    {2005, 12, 1, true},   {2005, 12, 26, true},
        {2024, 12, 24, false}, {2024, 12, 31, false}, {2025, 5, 2, false},  // ordinary days
        {2024, 3, 29, false},  {2024, 4, 1, false},                         // Western Easter
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLegalHoliday(Day(c.year, c.month, c.day)), c.holiday) << c.year << '-' << c.month << '-' << c.day;
}

TEST(BankCalendar, HolidaysThatFallTogether)
{
    // Easter Sunday on 1 May, Monday after it closed as well.
    EXPECT_EQ(OrthodoxEaster(2005), Day(2005, 5, 1));
    EXPECT_EQ(OrthodoxEaster(2016), Day(2016, 5, 1));
    EXPECT_FALSE(IsBankingDay(Day(2005, 5, 2)));
    EXPECT_FALSE(IsBankingDay(Day(2016, 5, 2)));
    EXPECT_TRUE(IsBankingDay(Day(2016, 5, 3)));
    // Good Friday on 30 April, Easter Monday on 3 May: 1 May on the Saturday between.
    for (int year : {2021, 2027, 2032}) {
        SCOPED_TRACE(year);
        EXPECT_EQ(OrthodoxEaster(year), Day(year, 5, 2));
        EXPECT_FALSE(IsBankingDay(Day(year, 4, 30)));
        EXPECT_FALSE(IsBankingDay(Day(year, 5, 3)));
        EXPECT_EQ(NextBankingDay(Day(year, 4, 29)), Day(year, 5, 4));
    }
    // 2026: Whit Monday is 1 June, itself a holiday.
    EXPECT_EQ(OrthodoxEaster(2026) + 50, Day(2026, 6, 1));
    EXPECT_EQ(NextBankingDay(Day(2026, 5, 29)), Day(2026, 6, 2));
    // 2035: Easter Monday 30 April, then 1 May: closed Monday and Tuesday after Good Friday.
    EXPECT_EQ(OrthodoxEaster(2035) + 1, Day(2035, 4, 30));
    EXPECT_EQ(NextBankingDay(Day(2035, 4, 26)), Day(2035, 5, 2));
    EXPECT_EQ(PreviousBankingDay(Day(2035, 5, 2)), Day(2035, 4, 26));
}

TEST(BankCalendar, NextPreviousAndLatestBankingDay)
{
    struct Case {
        long day, next, previous, latest;
    };
    const Case cases[] = {
        // An ordinary Tuesday.
        {Day(2026, 12, 15), Day(2026, 12, 16), Day(2026, 12, 14), Day(2026, 12, 15)},
        // A Saturday.
        {Day(2026, 12, 12), Day(2026, 12, 14), Day(2026, 12, 11), Day(2026, 12, 11)},
        // Orthodox Easter 2026: Good Friday 10 April to Easter Monday 13 April.
        {Day(2026, 4, 9), Day(2026, 4, 14), Day(2026, 4, 8), Day(2026, 4, 9)},
        {Day(2026, 4, 10), Day(2026, 4, 14), Day(2026, 4, 9), Day(2026, 4, 9)},
        {Day(2026, 4, 13), Day(2026, 4, 14), Day(2026, 4, 9), Day(2026, 4, 9)},
        {Day(2026, 4, 14), Day(2026, 4, 15), Day(2026, 4, 9), Day(2026, 4, 14)},
        // New Year: 2026-12-31 Thursday; 1 and 2 January closed, 2 January 2027 a Saturday.
        {Day(2026, 12, 31), Day(2027, 1, 4), Day(2026, 12, 30), Day(2026, 12, 31)},
        {Day(2027, 1, 1), Day(2027, 1, 4), Day(2026, 12, 31), Day(2026, 12, 31)},
        {Day(2027, 1, 4), Day(2027, 1, 5), Day(2026, 12, 31), Day(2027, 1, 4)},
        // 2026: 24 and 25 December ordinary, Christmas on a Friday.
        {Day(2026, 12, 24), Day(2026, 12, 28), Day(2026, 12, 23), Day(2026, 12, 24)},
        // 2026 opens with 1, 2 January (Thu, Fri), a weekend, then 6 and 7 January closed.
        {Day(2025, 12, 31), Day(2026, 1, 5), Day(2025, 12, 30), Day(2025, 12, 31)},
        {Day(2026, 1, 5), Day(2026, 1, 8), Day(2025, 12, 31), Day(2026, 1, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.day));
        EXPECT_EQ(Text(NextBankingDay(c.day)), Text(c.next));
        EXPECT_EQ(Text(PreviousBankingDay(c.day)), Text(c.previous));
        EXPECT_EQ(Text(LatestBankingDay(c.day)), Text(c.latest));
    }
}

TEST(BankCalendar, BucharestTimeAroundBothSwitches)
{
    const double hour = 1.0 / 24.0;
    struct Case {
        const char* what;
        double utc;
        double bucharest;
    };
    // 2026: summer time from Sunday 29 March 01:00 UTC to Sunday 25 October 01:00 UTC.
    const Case cases[] = {
        {"winter", EncodeDate(2026, 1, 15) + EncodeTime(12, 0, 0), EncodeDate(2026, 1, 15) + EncodeTime(14, 0, 0)},
        {"summer", EncodeDate(2026, 7, 15) + EncodeTime(12, 0, 0), EncodeDate(2026, 7, 15) + EncodeTime(15, 0, 0)},
        {"before spring switch", EncodeDate(2026, 3, 29) + EncodeTime(0, 59, 59),
         EncodeDate(2026, 3, 29) + EncodeTime(2, 59, 59)},
        {"at spring switch", EncodeDate(2026, 3, 29) + EncodeTime(1, 0, 0),
         EncodeDate(2026, 3, 29) + EncodeTime(4, 0, 0)},
        {"saturday before spring", EncodeDate(2026, 3, 28) + EncodeTime(1, 0, 0),
         EncodeDate(2026, 3, 28) + EncodeTime(3, 0, 0)},
        {"before autumn switch", EncodeDate(2026, 10, 25) + EncodeTime(0, 59, 59),
         EncodeDate(2026, 10, 25) + EncodeTime(3, 59, 59)},
        {"at autumn switch", EncodeDate(2026, 10, 25) + EncodeTime(1, 0, 0),
         EncodeDate(2026, 10, 25) + EncodeTime(3, 0, 0)},
        {"a week before autumn", EncodeDate(2026, 10, 18) + EncodeTime(1, 0, 0),
         EncodeDate(2026, 10, 18) + EncodeTime(4, 0, 0)},
        // 2027: last Sundays are 28 March and 31 October.
        {"2027 spring", EncodeDate(2027, 3, 28) + EncodeTime(1, 0, 0), EncodeDate(2027, 3, 28) + EncodeTime(4, 0, 0)},
        {"2027 autumn, day before", EncodeDate(2027, 10, 30) + EncodeTime(12, 0, 0),
         EncodeDate(2027, 10, 30) + EncodeTime(15, 0, 0)},
        {"2027 autumn", EncodeDate(2027, 10, 31) + EncodeTime(1, 0, 0), EncodeDate(2027, 10, 31) + EncodeTime(3, 0, 0)},
        // The date moves on with the offset: 22:30 UTC on New Year's Eve is 00:30 in Bucharest.
        {"new year", EncodeDate(2026, 12, 31) + EncodeTime(22, 30, 0), EncodeDate(2027, 1, 1) + EncodeTime(0, 30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double local = BucharestFromUtc(c.utc);
        EXPECT_EQ(WholeDay(local), WholeDay(c.bucharest));
        EXPECT_NEAR(local, c.bucharest, hour / 3600 / 10);
    }
}

// Nothing is stored or fetched from before the bank's first yearly document.
TEST(BankCalendar, KeepsDaysFromTheFirstYearlyDocumentOn)
{
    EXPECT_EQ(FirstYearlyDocumentDay(), Day(2005, 1, 1));
    const struct {
        long day;
        long kept;
    } cases[] = {
        {Day(1999, 7, 1), Day(2005, 1, 1)}, {Day(2004, 12, 31), Day(2005, 1, 1)}, {Day(2005, 1, 1), Day(2005, 1, 1)},
        {Day(2005, 1, 2), Day(2005, 1, 2)}, {Day(2026, 1, 13), Day(2026, 1, 13)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotBeforeFirstYearlyDocument(c.day), c.kept) << IsoDayText(c.day);
}

// The back end's clock gives Bucharest's time whatever the machine's zone: two or three hours
// after UTC.
TEST(BankCalendar, TheSystemClockKeepsBucharestTime)
{
    const Platform platform = MakePlatform();
    const double utc = 25569 + static_cast<double>(std::time(nullptr)) / 86400.0;
    const double hoursAhead = (platform.clock->BankNow() - utc) * 24;
    const double expected = BucharestFromUtc(utc) > utc + 2.5 / 24 ? 3 : 2;
    EXPECT_NEAR(hoursAhead, expected, 0.05);
}

}  // namespace
}  // namespace pelivar
