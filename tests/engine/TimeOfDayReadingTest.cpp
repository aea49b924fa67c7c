// The plain forms of a time of day; the same table holds on every system (the Windows build
// runs it under Wine), so a settings file reads the same wherever it is carried.
#include <gtest/gtest.h>

#include "engine/TimeOfDayReading.h"

namespace pelivar {
namespace {

constexpr int Refused = -1;

int Seconds(int h, int m, int s)
{
    return (h * 60 + m) * 60 + s;
}

struct Case {
    const char* text;
    int expected;  // the second of the day, or Refused
};

void ExpectTable(const Case* begin, const Case* end, const LocaleTimeWords& words)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        const std::optional<int> read = ReadPlainTimeOfDay(c->text, words);
        EXPECT_EQ(read.value_or(Refused), c->expected);
    }
}

TEST(TimeOfDayReading, ReadsThePlainFormsAlike)
{
    const Case cases[] = {
        {"13:30", Seconds(13, 30, 0)},
        {"7:05", Seconds(7, 5, 0)},
        {"07:05:09", Seconds(7, 5, 9)},
        {"0:00", 0},
        {"23:59:59", Seconds(23, 59, 59)},
        {" \t13:30:02\r\n", Seconds(13, 30, 2)},
        // The 12-hour forms: the marker after or before, any case, "a.m." too, blanks optional.
        {"1:30 PM", Seconds(13, 30, 0)},
        {"01:30:15pm", Seconds(13, 30, 15)},
        {"7:05 a.m.", Seconds(7, 5, 0)},
        {"7:05 P.M.", Seconds(19, 5, 0)},
        {"AM 7:05", Seconds(7, 5, 0)},
        {"pm 11:59:59", Seconds(23, 59, 59)},
        {"12:00 PM", Seconds(12, 0, 0)},
        {"12:00 AM", 0},
        {"12:30:00 am", Seconds(0, 30, 0)},
        // A minute or second of one digit could mean 7:05 or 7:50: not guessed.
        {"7:5", Refused},
        {"7:05:9", Refused},
        {"7:005", Refused},
        {"007:05", Refused},
        {"24:00", Refused},
        {"12:60", Refused},
        {"12:30:60", Refused},
        {"13:30 PM", Refused},
        {"0:30 AM", Refused},
        {"AM 7:05 PM", Refused},
        {"7:05 AM AM", Refused},
        {"7:05 a.m", Refused},
        {"7:05 XM", Refused},
        {"13:30:02:01", Refused},
        {"13.30", Refused},
        {"13", Refused},
        {":30", Refused},
        {"-1:00", Refused},
        {"", Refused},
        {"  ", Refused},
    };
    ExpectTable(std::begin(cases), std::end(cases), {});
}

TEST(TimeOfDayReading, AddsTheLocalesMarkersAndSeparator)
{
    const LocaleTimeWords words{"vorm.", "nachm.", "."};
    const Case cases[] = {
        {"7.05 nachm.", Seconds(19, 5, 0)}, {"VORM. 7:05", Seconds(7, 5, 0)}, {"13.30.02", Seconds(13, 30, 2)},
        {"7:05 PM", Seconds(19, 5, 0)},     {"7.05 vorm", Refused},           {"13,30", Refused},
    };
    ExpectTable(std::begin(cases), std::end(cases), words);
}

// A locale's text is written only where the plain reader, whatever the locale, reads it back.
TEST(TimeOfDayReading, WritesTheLocalesTextOnlyWhereEverySystemReadsItBack)
{
    struct Written {
        const char* localeText;
        int second;
        const char* written;
    };
    const Written cases[] = {
        {"13:30:02", Seconds(13, 30, 2), "13:30:02"},
        {"1:30:02 PM", Seconds(13, 30, 2), "1:30:02 PM"},
        {"01:30:02 PM", Seconds(13, 30, 2), "01:30:02 PM"},
        {"07:05:09", Seconds(7, 5, 9), "07:05:09"},
        {"15.45.07", Seconds(15, 45, 7), "15:45:07"},                           // Finnish
        {"3:45:07 \xce\xbc.\xce\xbc.", Seconds(15, 45, 7), "15:45:07"},         // Greek
        {"\xe4\xb8\x8b\xe5\x8d\x88 03:45:07", Seconds(15, 45, 7), "15:45:07"},  // Taiwanese
        {"15\xe6\x99\x82"
         "45\xe5\x88\x86"
         "07\xe7\xa7\x92",
         Seconds(15, 45, 7), "15:45:07"},
        {"9:05:07\xc2\xa0"
         "AM",
         Seconds(9, 5, 7), "9:05:07"},                 // a no-break space is no ASCII blank
        {"13:30", Seconds(13, 30, 2), "13:30:02"},     // the seconds dropped
        {"1:30:02 PM", Seconds(1, 30, 2), "1:30:02"},  // read as another time
        {"0:00:00", 0, "0:00:00"},
        {"", Seconds(23, 59, 59), "23:59:59"},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.localeText);
        EXPECT_EQ(PortableTimeOfDayText(c.localeText, c.second), c.written);
        EXPECT_EQ(ReadPlainTimeOfDay(PortableTimeOfDayText(c.localeText, c.second)), c.second);
    }
    EXPECT_EQ(PlainTimeOfDayText(Seconds(7, 5, 9)), "7:05:09");
}

}  // namespace
}  // namespace pelivar
