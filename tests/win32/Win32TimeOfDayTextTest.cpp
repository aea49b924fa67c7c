// The refresh time under the region formats a user may switch between: what one writes, the
// others read back as the same second.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/Win32TimeOfDayText.h"

namespace pelivar {
namespace {

constexpr long Afternoon = 15 * 3600 + 45 * 60 + 7;

long SecondOf(double timeOfDay)
{
    return std::lround(timeOfDay * 86400);
}

TEST(Win32TimeOfDayText, WrittenUnderOneRegionFormatReadsBackUnderAnother)
{
    struct Writer {
        const wchar_t* locale;
        const char* written;  // 15:45:07 as written there
    };
    // The locale's own form where every system reads it, "H:MM:SS" where only that locale does
    // ("15.45.07", "3:45:07 μ.μ.", "下午3:45:07", "3:45:07 م").
    const Writer writers[] = {
        {L"fi-FI", "15:45:07"}, {L"el-GR", "15:45:07"},   {L"zh-TW", "15:45:07"},
        {L"ar-SA", "15:45:07"}, {L"en-US", "3:45:07 PM"}, {L"de-DE", "15:45:07"},
    };
    const Win32TimeOfDayText readers[] = {Win32TimeOfDayText(L"en-US"), Win32TimeOfDayText(L"de-DE"),
                                          Win32TimeOfDayText()};
    for (const Writer& writer : writers) {
        const Win32TimeOfDayText written(writer.locale);
        SCOPED_TRACE(std::string(writer.locale, writer.locale + std::wcslen(writer.locale)));
        EXPECT_EQ(written.Format(Afternoon / 86400.0), writer.written);
        // Every hour, minute and second value (7 and 60 have no common divisor), and the day's ends.
        std::vector<long> seconds = {0, 86399, 12 * 3600, 12 * 3600 - 1};
        for (long second = 0; second < 86400; second += 7)
            seconds.push_back(second);
        for (const Win32TimeOfDayText& reader : readers) {
            long wrong = 0;
            std::string firstWrong;
            for (long second : seconds) {
                const std::string text = written.Format(second / 86400.0);
                const std::optional<double> parsed = reader.Parse(text);
                if ((!parsed || SecondOf(*parsed) != second) && wrong++ == 0)
                    firstWrong = text;
            }
            EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
        }
    }
}

// A file written before in a locale's own form still reads there.
TEST(Win32TimeOfDayText, ALocalesOwnFormStillReadsInThatLocale)
{
    EXPECT_EQ(SecondOf(Win32TimeOfDayText(L"fi-FI").Parse("15.45.07").value_or(-1)), Afternoon);
    EXPECT_EQ(SecondOf(Win32TimeOfDayText(L"de-DE").Parse("15:45:07").value_or(-1)), Afternoon);
    EXPECT_EQ(SecondOf(Win32TimeOfDayText(L"en-US").Parse("3:45:07 PM").value_or(-1)), Afternoon);
}

}  // namespace
}  // namespace pelivar
