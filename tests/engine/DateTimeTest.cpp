/*
 * Checks dates held as a double, whose whole part counts days and whose fraction is the time of
 * day. EncodeDate and EncodeTime build the values, which are added together, split again and
 * compared with numbers worked out by hand. Text goes both ways: IsoDayText writes a day and
 * ParseIsoDate reads one or returns nothing. One more test covers the closing point of error
 * reports.
 */
#include <gtest/gtest.h>

#include "engine/DateTime.h"
#include "engine/Errors.h"

namespace pelivar {
namespace {

TEST(DateTime, CountsDaysFrom30December1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2008, 1, 1), 39448);
    EXPECT_EQ(EncodeDate(2026, 12, 15), 46371);
    // The added 0.75 is 18:00, which must not move the leap day on to 1 March.
    const CalendarDate back = DecodeDate(EncodeDate(2024, 2, 29) + 0.75);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 29);
}

TEST(DateTime, SplitsDateAndTimeOfDay)
{
    const double moment = EncodeDate(2026, 12, 15) + EncodeTime(13, 30, 2);
    EXPECT_EQ(WholeDay(moment), 46371);
    // 13:30:02 is 48602 seconds, so 48602000 ms. The day number in front leaves fewer bits for the
    // fraction, yet the exact millisecond must come back.
    EXPECT_EQ(MillisecondOfDay(moment), ((13 * 60 + 30) * 60 + 2) * 1000);
    EXPECT_EQ(MillisecondOfDay(EncodeTime(13, 30, 2)), MillisecondOfDay(moment));
    EXPECT_EQ(MillisecondOfDay(EncodeTime(23, 59, 59, 999)), 86399999);
}

// The nearest whole second; the day's last half second stays in that day.
TEST(DateTime, RoundsATimeOfDayToTheNearestSecondInsideTheDay)
{
    const double second = 1.0 / 86400;
    struct Case {
        double value;
        int expected;
    };
    // 0.49 of a second past 13:30:02 stays at 48602 and 0.51 gives 48603. 23:59:59.700 would round
    // to 86400, which is no second of a day, so it is held at 86399. Values just below zero give
    // 0.
    const Case cases[] = {
        {EncodeTime(13, 30, 2) - 1e-10, 13 * 3600 + 30 * 60 + 2},
        {EncodeTime(13, 30, 2) + 1e-10, 13 * 3600 + 30 * 60 + 2},
        {EncodeTime(13, 30, 2) + 0.49 * second, 13 * 3600 + 30 * 60 + 2},
        {EncodeTime(13, 30, 2) + 0.51 * second, 13 * 3600 + 30 * 60 + 3},
        {EncodeTime(23, 59, 59), 86399},
        {EncodeTime(23, 59, 59, 700), 86399},
        {1.0 - 1e-12, 86399},
        {EncodeDate(2026, 12, 15) + EncodeTime(23, 59, 59, 900), 86399},
        {EncodeDate(2026, 12, 15) + EncodeTime(7, 5, 9), 7 * 3600 + 5 * 60 + 9},
        {0.0, 0},
        {-1e-9, 0},
        {-0.4 * second, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SecondOfDay(c.value), c.expected);
    }
}

TEST(DateTime, WritesAWholeDayAsYearMonthDay)
{
    EXPECT_EQ(IsoDayText(0), "1899-12-30");
    EXPECT_EQ(IsoDayText(WholeDay(EncodeDate(2005, 1, 1))), "2005-01-01");
    EXPECT_EQ(IsoDayText(WholeDay(EncodeDate(2026, 12, 31))), "2026-12-31");
    EXPECT_EQ(IsoDayText(-1), "1899-12-29");
}

TEST(DateTime, AWholeDayIsTheDatePartOfItsDateTimes)
{
    const struct {
        int year, month, day;
    } cases[] = {{1899, 12, 30}, {2004, 2, 29}, {2005, 1, 1}, {2026, 12, 31}, {2100, 3, 1}};
    for (const auto& c : cases) {
        // One second before midnight, 2026-12-31 is about 46387.99999; WholeDay must cut that to
        // 46387, not round it to the next day.
        const DayNumber day = WholeDay(EncodeDate(c.year, c.month, c.day) + EncodeTime(23, 59, 59));
        EXPECT_EQ(DayStart(day), EncodeDate(c.year, c.month, c.day));
        const CalendarDate date = DecodeDay(day);
        EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, c.year * 10000 + c.month * 100 + c.day);
    }
}

TEST(DateTime, ReadsOnlyYearMonthDayWithDashes)
{
    struct Case {
        const char* text;
        // This marker is also the number of 1899-12-30, so that date cannot be a row here.
        double expected;  // 0: not a date
    };
    const Case cases[] = {
        {"2009-05-22", EncodeDate(2009, 5, 22)},
        {"2024-2-9", EncodeDate(2024, 2, 9)},
        {" 2026-07-31 ", EncodeDate(2026, 7, 31)},
        {"2024-02-29", EncodeDate(2024, 2, 29)},
        {"2023-02-29", 0},
        {"02.12.2009", 0},
        {"2009/05/22", 0},
        {"22-05-2009", 0},
        {"2009-13-01", 0},
        {"2009-05-22T00:00", 0},
        {"", 0},
        {"abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> day = ParseIsoDate(c.text);
        if (c.expected == 0)
            EXPECT_FALSE(day);
        else
            EXPECT_EQ(day, c.expected);
    }
}

TEST(ErrorReport, AddsAPointAfterLettersAndDigitsOnly)
{
    EXPECT_EQ(ErrorReportText("'02.12.2009' is not a valid date"), "'02.12.2009' is not a valid date.");
    EXPECT_EQ(ErrorReportText("Unable to write to /x/exval.ini"), "Unable to write to /x/exval.ini.");
    EXPECT_EQ(ErrorReportText("Done."), "Done.");
    EXPECT_EQ(ErrorReportText("Really!"), "Really!");
    EXPECT_EQ(ErrorReportText("Count 5"), "Count 5.");
    EXPECT_EQ(ErrorReportText(""), "");
}

}  // namespace
}  // namespace pelivar
