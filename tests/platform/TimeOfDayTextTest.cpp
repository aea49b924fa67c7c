/*
 * Checks that TimeOfDayText turns text into a fraction of a day and back. Parsed results are
 * converted to whole seconds before they are compared, so tiny floating-point errors do not
 * matter. The expected text of Format is not spelled out here, since it depends on the user's
 * settings; its output is parsed again or compared with other output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/DateTime.h"
#include "engine/Platform.h"

namespace pelivar {
namespace {

class TimeOfDayTextTest : public ::testing::Test {
protected:
    Platform platform = MakePlatform();
    // Refers into platform, which must be declared first and owns the object.
    TimeOfDayText& timeText = *platform.timeText;
};

long SecondOf(double timeOfDay)
{
    return std::lround(timeOfDay * 86400);
}

long Seconds(int h, int m, int s)
{
    return (h * 60L + m) * 60 + s;
}

TEST_F(TimeOfDayTextTest, ReadsPlainAndTwelveHourForms)
{
    struct Case {
        const char* text;
        long expected;
    };
    // Twelve o'clock is the special case: 12:00 PM is 43200 seconds, but 12:00 AM is 0 and
    // 12:30:00 am is 1800.
    const Case cases[] = {
        {"13:30", Seconds(13, 30, 0)},
        {"7:05", Seconds(7, 5, 0)},
        {"07:05:09", Seconds(7, 5, 9)},
        {"13:30:02", Seconds(13, 30, 2)},
        {"0:00", 0},
        {"00:00:00", 0},
        {"23:59:59", Seconds(23, 59, 59)},
        {"  13:30:02  ", Seconds(13, 30, 2)},
        {"\t9:15\t", Seconds(9, 15, 0)},
        {"1:30 PM", Seconds(13, 30, 0)},
        {"1:30:15 pm", Seconds(13, 30, 15)},
        {"01:30:15PM", Seconds(13, 30, 15)},
        {"11:59:59 PM", Seconds(23, 59, 59)},
        {"12:00 PM", Seconds(12, 0, 0)},
        {"12:00 AM", 0},
        {"12:30:00 am", Seconds(0, 30, 0)},
        {"9:05 AM", Seconds(9, 5, 0)},
        {"AM 7:05", Seconds(7, 5, 0)},
        {"7:05 p.m.", Seconds(19, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<double> parsed = timeText.Parse(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(SecondOf(*parsed), c.expected);
    }
}

TEST_F(TimeOfDayTextTest, RefusesWhatIsNoTimeOfDay)
{
    // With AM or PM the hour runs from 1 to 12, which rules out both 13:30 PM and 0:30 AM. Minutes
    // and seconds need two digits, and an hour alone is not a time.
    for (const char* text :
         {"", "   ", "abc", "25:00", "24:00", "12:60", "12:30:60", "13:30 PM", "0:30 AM", "13:30:02 xyz", "13", ":30",
          "-1:00", "1:30 XM", "13:30:02:01", "13h30", "7:5", "7:05:9 PM"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(timeText.Parse(text).has_value());
    }
}

// Whatever the user's format, a written time reads back as the same second; a stored time a
// hair off the whole second still writes that second.
TEST_F(TimeOfDayTextTest, WrittenTimeReadsBackToTheSecond)
{
    const long seconds[] = {0,
                            1,
                            Seconds(0, 59, 59),
                            Seconds(1, 0, 0),
                            Seconds(9, 5, 7),
                            Seconds(11, 59, 59),
                            Seconds(12, 0, 0),
                            Seconds(12, 59, 59),
                            Seconds(13, 30, 2),
                            Seconds(23, 59, 59)};
    for (long second : seconds) {
        // Offsets are in days: 1e-9 is about 0.09 milliseconds, and 0.4 / 86400 is 0.4 seconds.
        // Format has to round to the nearest second; cutting off would turn 13:30:01.6 into
        // 13:30:01. For second 0 the negative offsets even give a value below zero.
        for (double offset : {0.0, -1e-9, 1e-9, -0.4 / 86400, 0.4 / 86400}) {
            double timeOfDay = second / 86400.0 + offset;
            std::string text = timeText.Format(timeOfDay);
            SCOPED_TRACE(text);
            std::optional<double> parsed = timeText.Parse(text);
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(SecondOf(*parsed), second);
        }
    }
}

TEST_F(TimeOfDayTextTest, OnlyTheTimeOfDayOfADateTimeIsWritten)
{
    double withDate = EncodeDate(2026, 12, 15) + EncodeTime(13, 30, 2);
    EXPECT_EQ(timeText.Format(withDate), timeText.Format(EncodeTime(13, 30, 2)));
    // Two equal but wrong texts would pass the comparison above, so the text is also checked
    // against the real time.
    EXPECT_EQ(SecondOf(timeText.Parse(timeText.Format(EncodeTime(13, 30, 2))).value()), Seconds(13, 30, 2));
}

}  // namespace
}  // namespace pelivar
