#include <gtest/gtest.h>

#include <string>

#include "engine/RomanianNumber.h"

namespace pelivar {
namespace {

// A formatted number has no letters or brackets, so this marker cannot be mistaken for a result.
const char* const Refused = "(refused)";

std::string RateText(const char* published)
{
    return RomanianRateText(published).value_or(Refused);
}

// The digits are carried over and not rounded, so 5.0960 keeps its last zero, and a rate gets no
// thousands dots or added decimals.
TEST(RomanianNumber, RatesKeepTheBanksDigitsWithADecimalComma)
{
    EXPECT_EQ(RateText("5.0960"), "5,0960");
    EXPECT_EQ(RateText("1.3420"), "1,3420");
    EXPECT_EQ(RateText("0.0005"), "0,0005");
    EXPECT_EQ(RateText("612.4563"), "612,4563");
    EXPECT_EQ(RateText("5"), "5");
    for (const char* bad : {"", "5,0960", "-5.0960", "5.", ".5", "5.09.60", "5.0960 ", "abc", "1e3"})
        EXPECT_EQ(RateText(bad), Refused) << bad;
}

std::string AmountText(const char* typed)
{
    const std::optional<ExactDecimal> amount = ParseAmount(typed);
    return amount ? RomanianAmountText(*amount) : Refused;
}

// One reading for every amount: a comma is the decimal mark, a point only groups thousands.
// What that rule refuses because of a point alone is offered back with a decimal comma.
TEST(RomanianNumber, AmountsAsRomanianAccountantsWriteThem)
{
    const char* const None = "(none)";
    struct Case {
        const char* typed;
        const char* shown;
        const char* withComma;  // the offer for a refused one
    };
    const Case cases[] = {
        {"1000", "1.000,00", None},
        {"1.000", "1.000,00", None},  // points that group thousands
        {"1.500", "1.500,00", None},
        {"2.125", "2.125,00", None},
        {"1.000,5", "1.000,50", None},
        {"1.000.000,50", "1.000.000,50", None},
        {"1000,5", "1.000,50", None},
        {"12.500.000", "12.500.000,00", None},
        {"1,5", "1,50", None},
        {" 7 ", "7,00", None},
        {"0", "0,00", None},
        {"0,004", "0,00", None},
        {"0,005", "0,01", None},  // half away from zero, exactly
        {"2,675", "2,68", None},  // 2.675 in binary floating point is below the half
        {"1,0049", "1,00", None},
        {"999,995", "1.000,00", None},
        {"000123", "123,00", None},
        {"123456789012345", "123.456.789.012.345,00", None},
        // A point where a decimal mark would stand is never taken for one.
        {"1.5", Refused, "1,5"},
        {"1.00", Refused, "1,00"},
        {"12.75", Refused, "12,75"},
        {"1000.5", Refused, "1000,5"},
        {" 0.5 ", Refused, "0,5"},
        {"1.0000", Refused, "1,0000"},
        {"1.00001", Refused, None},           // 5 decimals with a comma too
        {"1234567890123456", Refused, None},  // 16 digits
        {"1,00001", Refused, None},           // 5 decimals
        {"-5", Refused, None},
        {"-0,5", Refused, None},
        {"-1.5", Refused, None},
        {"", Refused, None},
        {"  ", Refused, None},
        {"1,", Refused, None},
        {",5", Refused, None},
        {".5", Refused, None},
        {"1.", Refused, None},
        {"1.00,5", Refused, None},
        {"1,000,5", Refused, None},
        {"1,234.56", Refused, None},
        {"1.2.3", Refused, None},
        {"1.000.5", Refused, None},
        {"1 000", Refused, None},
        {"5 EUR", Refused, None},
        {"+5", Refused, None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountText(c.typed), c.shown) << '"' << c.typed << '"';
        EXPECT_EQ(WithDecimalComma(c.typed).value_or(None), c.withComma) << '"' << c.typed << '"';
    }
}

// Only ASCII digits make an amount, in UTF-8 as in a code page: no other script's digits, nor
// digits raised, lowered or circled, are read as their ASCII ones.
TEST(RomanianNumber, OnlyAsciiDigitsMakeAnAmount)
{
    const char* const others[] = {
        "\xef\xbc\x92\xef\xbc\x90",  // full-width "20"
        "2\xef\xbc\x90",             // one of them full-width
        "\xef\xbc\x92.\xef\xbc\x90\xef\xbc\x90\xef\xbc\x90",
        "2,\xef\xbc\x95",            // a full-width decimal
        "\xd9\xa2\xd9\xa0",          // Arabic-Indic
        "\xdb\xb2\xdb\xb0",          // Persian
        "\xe0\xa5\xa8\xe0\xa5\xa6",  // Devanagari
        "\xc2\xb2",                  // superscript two, UTF-8
        "\xb2",                      // and in code page 1252
        "\xe2\x82\x82\xe2\x82\x80",  // subscripts
        "\xe2\x91\xa1",              // circled two
        "\xf0\x9d\x9f\x90",          // mathematical bold two
        "1\xc2\xa0"
        "000",  // a no-break space between the thousands
        "?0",   // a character the code page lacks
    };
    for (const char* typed : others) {
        EXPECT_EQ(AmountText(typed), Refused) << '"' << typed << '"';
        EXPECT_FALSE(WithDecimalComma(typed).has_value()) << '"' << typed << '"';
    }
}

TEST(RomanianNumber, AnAmountRoundedToTheBanIsTheOneShown)
{
    struct Case {
        const char* typed;
        const char* digits;
        int scale;
    };
    const Case cases[] = {
        {"12,345", "1235", 2}, {"12,344", "1234", 2}, {"0,004", "", 2},   {"999,995", "100000", 2},
        {"7", "7", 0},         {"1,5", "15", 1},      {"0,0050", "1", 2}, {"1.000,5", "10005", 1},
    };
    for (const Case& c : cases) {
        const ExactDecimal rounded = RoundedToBan(*ParseAmount(c.typed));
        EXPECT_EQ(rounded.digits, c.digits) << c.typed;
        EXPECT_EQ(rounded.scale, c.scale) << c.typed;
        EXPECT_EQ(RomanianAmountText(rounded), AmountText(c.typed)) << c.typed;
    }
}

TEST(RomanianNumber, ConvertsAtARatePerMultiplierUnits)
{
    struct Case {
        const char* amount;
        const char* rate;
        int multiplier;
        const char* toRon;
        const char* fromRon;
    };
    // To RON is amount × rate / multiplier, and back is amount × multiplier / rate. For 100 at
    // 1.3420 per 100 that is 1,342, shown as 1,34, and 10000 / 1,342, shown as 7.451,56.
    const Case cases[] = {
        {"1.000,00", "5.0960", 1, "5.096,00", "196,23"},
        {"1", "5.0960", 1, "5,10", "0,20"},
        {"100", "1.3420", 100, "1,34", "7.451,56"},  // 100 HUF = 1,3420 RON
        {"250.000", "1.3420", 100, "3.355,00", "18.628.912,07"},
        {"0,5", "4.3800", 1, "2,19", "0,11"},
        {"0", "5.0960", 1, "0,00", "0,00"},
        // Halves round away from zero: 0,25 × 0,1 = 0,025; 0,1 / 8 = 0,0125.
        {"0,25", "0.1000", 1, "0,03", "2,50"},
        {"0,1", "8", 1, "0,80", "0,01"},
        {"123456789012345", "612.4563", 1, "75.611.888.208.381.473,02", "201.576.486.375,18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.rate);
        const std::optional<ExactDecimal> amount = ParseAmount(c.amount);
        const std::optional<ExactDecimal> rate = ParsePublishedValue(c.rate);
        // Ends the test here, before an empty optional would be dereferenced below.
        ASSERT_TRUE(amount && rate);
        EXPECT_EQ(ToRonText(*amount, *rate, c.multiplier).value_or(Refused), c.toRon);
        EXPECT_EQ(FromRonText(*amount, *rate, c.multiplier).value_or(Refused), c.fromRon);
    }
    const ExactDecimal one = *ParseAmount("1");
    // From RON divides by the rate and to RON by the multiplier, so each direction is given its
    // own zero divisor.
    EXPECT_FALSE(FromRonText(one, *ParsePublishedValue("0.0000"), 1)) << "a rate of zero";
    EXPECT_FALSE(ToRonText(one, *ParsePublishedValue("5.0960"), 0)) << "no multiplier";
}

}  // namespace
}  // namespace pelivar
