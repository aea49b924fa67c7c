// POSIX only: the time of day under named locales, as the front ends set them with setlocale.
#include <gtest/gtest.h>

#include <clocale>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace pelivar {
namespace {

// Switches the program's locale for one test and back.
class LocaleScope {
public:
    // With a null name setlocale only asks. Its result may be overwritten by the next call, so it
    // is copied into a string before the constructor body switches the locale.
    explicit LocaleScope(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        // For an unknown locale setlocale returns null and changes nothing, so a test that then
        // skips has run under the old locale.
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

struct LocaleCase {
    const char* locale;
    const char* written;  // 13:30:02 as the locale writes it
    const char* ownForm;  // another time in the locale's form
    // Seconds since midnight: 07:05:09 is 7 * 3600 + 5 * 60 + 9 = 25509.
    long ownFormSecond;
};

// GoogleTest finds this by its name and the argument's type, and prints the locale for a parameter
// instead of its raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << c.locale;
}

// The en_US row uses the hour after midnight, where 12 AM must read as hour 0: 12:05:09 AM is 309
// seconds.
const LocaleCase Locales[] = {
    {"C", "13:30:02", "07:05:09", 7 * 3600 + 5 * 60 + 9},
    {"en_US.UTF-8", "01:30:02 PM", "12:05:09 AM", 5 * 60 + 9},
    {"de_DE.UTF-8", "13:30:02", "07:05:09", 7 * 3600 + 5 * 60 + 9},
};

class PosixLocaleTimeTest : public ::testing::TestWithParam<LocaleCase> {
protected:
    // Must stay declared before timeText, which refers to an object reached through it.
    Platform platform = MakePlatform();
    TimeOfDayText& timeText = *platform.timeText;
};

TEST_P(PosixLocaleTimeTest, EverySecondOfTheDayReadsBack)
{
    LocaleScope scope(GetParam().locale);
    if (!scope.Ok())
        GTEST_SKIP() << GetParam().locale << " is not installed (scripts/setup.sh --tests generates it)";
    long wrong = 0;
    std::string firstWrong;
    for (long second = 0; second < 86400; ++second) {
        // Times are fractions of a day, so a second is divided by 86400 on the way in. On the way
        // back the product may fall just short of a whole number, which is why it is rounded and
        // not cut off.
        std::string text = timeText.Format(second / 86400.0);
        std::optional<double> parsed = timeText.Parse(text);
        if (!parsed || std::lround(*parsed * 86400) != second) {
            // Only the first bad text is kept, so a broken locale gives one short message and not
            // up to 86400 of them.
            if (wrong++ == 0)
                firstWrong = text;
        }
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
}

TEST_P(PosixLocaleTimeTest, WritesTheLocaleFormAndReadsEveryForm)
{
    const LocaleCase& c = GetParam();
    LocaleScope scope(c.locale);
    if (!scope.Ok())
        GTEST_SKIP() << c.locale << " is not installed (scripts/setup.sh --tests generates it)";
    EXPECT_EQ(timeText.Format((13 * 3600 + 30 * 60 + 2) / 86400.0), c.written);
    struct Form {
        const char* text;
        long second;
    };
    // Read under each locale alike: the locale's own form, a time without seconds, both clocks,
    // and lower-case am with spaces around it, where 9:05 am is 32700 seconds.
    const Form forms[] = {
        {c.ownForm, c.ownFormSecond},          {"13:30", 13 * 3600 + 30 * 60},
        {"13:30:02", 13 * 3600 + 30 * 60 + 2}, {"1:30:02 PM", 13 * 3600 + 30 * 60 + 2},
        {" 9:05 am ", 9 * 3600 + 5 * 60},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.text);
        std::optional<double> parsed = timeText.Parse(form.text);
        // Has to be fatal, as the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(std::lround(*parsed * 86400), form.second);
    }
    // Nothing, no digits, an hour past 23, a minute past 59, and an afternoon mark on an hour that
    // is already in 24-hour form.
    for (const char* bad : {"", "abc", "25:00", "12:60", "13:30 PM"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(timeText.Parse(bad).has_value());
    }
}

// A settings file survives a change of region format: every second written under one locale
// reads back as the same second under another; where the locale's own form is one the others
// cannot read, the plain "H:MM:SS" is written instead.
TEST(PosixLocaleTime, WrittenUnderOneRegionFormatReadsBackUnderAnother)
{
    struct Writer {
        const char* locale;
        const char* written;  // 15:45:07 as written there
    };
    const Writer writers[] = {
        {"fi_FI.UTF-8", "15:45:07"},    {"el_GR.UTF-8", "15:45:07"}, {"zh_TW.UTF-8", "15:45:07"},
        {"en_US.UTF-8", "03:45:07 PM"}, {"de_DE.UTF-8", "15:45:07"},
    };
    // Made once, before any locale is switched, so the same object has to follow each later
    // setlocale.
    Platform platform = MakePlatform();
    TimeOfDayText& timeText = *platform.timeText;
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.locale);
        std::vector<std::string> written;
        {
            // Lives only for this block, so the writer's locale is gone again before a reader's is
            // set.
            LocaleScope scope(writer.locale);
            if (!scope.Ok()) {
                ADD_FAILURE() << writer.locale << " is not installed (scripts/setup.sh --tests generates it)";
                // A missing writer locale fails the test instead of skipping it, but the remaining
                // writers are still tried.
                continue;
            }
            EXPECT_EQ(timeText.Format((15 * 3600 + 45 * 60 + 7) / 86400.0), writer.written);
            for (long second = 0; second < 86400; ++second)
                written.push_back(timeText.Format(second / 86400.0));
        }
        for (const char* reader : {"en_US.UTF-8", "C"}) {
            SCOPED_TRACE(reader);
            LocaleScope scope(reader);
            ASSERT_TRUE(scope.Ok());
            long wrong = 0;
            std::string firstWrong;
            for (long second = 0; second < 86400; ++second) {
                // The texts were added in order from second 0, so the index is the second that
                // each must read back as.
                const std::optional<double> parsed = timeText.Parse(written[static_cast<std::size_t>(second)]);
                if (!parsed || std::lround(*parsed * 86400) != second) {
                    if (wrong++ == 0)
                        firstWrong = written[static_cast<std::size_t>(second)];
                }
            }
            EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
        }
    }
}

// GoogleTest takes only letters, digits and underscores in these names, and they must differ:
// en_US.UTF-8 becomes en_US_UTF_8.
INSTANTIATE_TEST_SUITE_P(Locales, PosixLocaleTimeTest, ::testing::ValuesIn(Locales),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                             std::string name = info.param.locale;
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for a negative
                                 // char.
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace pelivar
