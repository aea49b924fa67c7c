// Numbers and dates as text: fixed-point decimals the same as printf writes them (the History
// chart's figures and value labels), and yyyy-mm-dd dates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/DateTime.h"
#include "engine/NumberText.h"

namespace pelivar::test {
namespace {

std::string Printf(double value, int decimals)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST(NumberText, FormatNumberRoundsTheExactValueAndWritesNoNegativeZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {4.9771, 4, "4.9771"},
        {4.97715, 4, "4.9771"},  // stored just below the five
        {0.125, 2, "0.12"},      // an exact tie goes to the even digit
        {0.375, 2, "0.38"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1.005, 2, "1.00"},  // 1.00499999999999989...
        {612.3, 0, "612"},
        {0.0001, 3, "0.000"},
        {-0.0001, 3, "0.000"},  // no "-0.000"
        {-0.0, 2, "0.00"},
        {-0.005, 3, "-0.005"},
        {-12.3456, 2, "-12.35"},
        {1e22, 1, "10000000000000000000000.0"},
        {0.1, 20, "0.10000000000000000555"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

// Published rates, ties of binary fractions, any bit pattern: always what printf writes.
TEST(NumberText, FixedDecimalWritesWhatPrintfWrites)
{
    std::mt19937_64 random(20261214);
    const auto check = [](double value, int decimals) {
        ASSERT_EQ(FixedDecimal(value, decimals), Printf(value, decimals)) << value << " with " << decimals;
    };
    for (int i = 0; i < 3000; ++i) {
        const int places = static_cast<int>(random() % 9);
        double rate = static_cast<double>(random() % 100000000);
        for (int p = 0; p < places; ++p)
            rate /= 10;
        check(random() % 2 ? rate : -rate, static_cast<int>(random() % 10));
        check(std::ldexp(static_cast<double>(random() % 1000000), -static_cast<int>(random() % 24)),
              static_cast<int>(random() % 8));
        std::uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any) && std::fabs(any) < 1e40)
            check(any, static_cast<int>(random() % 12));
    }
    for (const double value : {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 0.5, 1.5, 9.9999999, 1e300})
        for (int decimals = 0; decimals < 20; ++decimals)
            check(value, decimals);
}

TEST(NumberText, FormatIsoDatePadsTheMonthAndTheDay)
{
    EXPECT_EQ(IsoDateText(46370), "2026-12-14");
    EXPECT_EQ(IsoDateText(46023), "2026-01-01");
    EXPECT_EQ(IsoDateText(2), "1900-01-01");
}

}  // namespace
}  // namespace pelivar::test
