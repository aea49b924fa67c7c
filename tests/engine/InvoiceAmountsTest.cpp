// VAT in lei and the sentence to paste, on tables of amounts and rates.

#include <gtest/gtest.h>

#include <string>

#include "engine/InvoiceAmounts.h"
#include "engine/Translation.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::Day;

// Switches the program's language for one scope and puts the former one back at its end, also when
// a failed ASSERT or an exception leaves the scope early.
class InLanguage {
public:
    // The member is set before the body runs, so it holds the language from before the switch.
    explicit InLanguage(Language language) : m_before(CurrentLanguage()) { UseLanguage(language); }
    ~InLanguage() { UseLanguage(m_before); }

private:
    Language m_before;
};

TEST(InvoiceAmounts, VatAndTotalInLeiToTheBan)
{
    struct Case {
        const char* amount;  // as typed
        const char* rate;    // as published
        int multiplier;
        const char* vat;  // as typed
        const char* net;
        const char* vatLei;
        const char* total;
    };
    // The first row: 1.000 × 5,0960 = 5.096,00, of which 21 % is 1.070,16. In the last row the net
    // has 18 digits, more than a double can hold, so it comes out right to the ban only with exact
    // decimals.
    const Case cases[] = {
        {"1.000", "5.0960", 1, "21", "5.096,00", "1.070,16", "6.166,16"},
        {"1.000", "5.0960", 1, "19", "5.096,00", "968,24", "6.064,24"},
        {"1.000", "5.0960", 1, "0", "5.096,00", "0,00", "5.096,00"},
        {"1.000", "5.0960", 1, "100", "5.096,00", "5.096,00", "10.192,00"},
        // 0,10 lei × 5 % = 0,005: the half ban goes up.
        {"0,02", "5.0000", 1, "5", "0,10", "0,01", "0,11"},
        // 0,10 lei × 4,99 % = 0,00499: down.
        {"0,02", "5.0000", 1, "4,99", "0,10", "0,00", "0,10"},
        // The net is rounded first, its VAT worked out from it: 12,345 EUR is 12,35 EUR.
        {"12,345", "5.0000", 1, "21", "61,75", "12,97", "74,72"},
        // 100 HUF = 1,3420: 250.000 HUF is 3.355,00 lei.
        {"250.000", "1.3420", 100, "9", "3.355,00", "301,95", "3.656,95"},
        {"1,5", "4.3870", 1, "21 %", "6,58", "1,38", "7,96"},
        {"999.999.999.999.999,99", "5.0960", 1, "21", "5.095.999.999.999.999,95", "1.070.159.999.999.999,99",
         "6.166.159.999.999.999,94"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.rate + ", " + c.vat);
        // The typed texts are dereferenced unchecked, so every row must be one the parsers accept;
        // refused VAT rates have their own test below.
        const std::optional<VatInLei> lei =
            VatInLeiOf(*ParseAmount(c.amount), *ParsePublishedValue(c.rate), c.multiplier, *ParseVatRate(c.vat));
        ASSERT_TRUE(lei);
        EXPECT_EQ(RomanianAmountText(lei->net), c.net);
        EXPECT_EQ(RomanianAmountText(lei->vat), c.vatLei);
        // The total is the sum of the two rounded amounts, so the printed figures add up: 6,58 +
        // 1,38 = 7,96.
        EXPECT_EQ(RomanianAmountText(lei->total), c.total);
    }
}

TEST(InvoiceAmounts, VatRatesAPersonTypes)
{
    struct Case {
        const char* typed;
        const char* rate;  // "" refused
    };
    // A rate lies from 0 to 100 with at most two decimals after a comma. 5,555 is refused, not
    // rounded. A point is refused even in 1.000, which as an amount means a thousand.
    const Case cases[] = {
        {"21", "21.00"},      {" 19 ", "19.00"}, {"9%", "9.00"}, {"5,5 %", "5.50"}, {"0", "0.00"}, {"100", "100.00"},
        {"100,00", "100.00"}, {"100,01", ""},    {"101", ""},    {"-5", ""},        {"", ""},      {"%", ""},
        {"21.5", ""},         {"5,555", ""},     {"abc", ""},    {"1.000", ""},
    };
    for (const Case& c : cases) {
        const std::optional<ExactDecimal> rate = ParseVatRate(c.typed);
        EXPECT_EQ(rate ? PointText(RoundedTo(*rate, 2)) : "", c.rate) << "'" << c.typed << "'";
    }
}

TEST(InvoiceAmounts, TheSentenceInEachLanguage)
{
    struct Case {
        Language language;
        const char* amount;
        const char* currency;
        int multiplier;
        const char* rate;
        long fixingDay;
        const char* sentence;
    };
    // Amounts are typed the Romanian way in both languages; only the sentence changes its marks.
    // 0,004 EUR is rounded to 0,00 before it is converted, so the lei are 0,00 and not the 0,02
    // that 0,004 × 5,0960 would give.
    const Case cases[] = {
        {Language::Romanian, "1.000", "EUR", 1, "5.0960", Day(2026, 4, 9),
         "1.000,00 EUR = 5.096,00 lei, la cursul BNR de 5,0960 lei/EUR din 09.04.2026"},
        {Language::English, "1.000", "EUR", 1, "5.0960", Day(2026, 4, 9),
         "1,000.00 EUR = 5,096.00 lei, at the NBR rate of 5.0960 lei/EUR of 2026-04-09"},
        {Language::Romanian, "250.000", "HUF", 100, "1.3420", Day(2026, 12, 14),
         "250.000,00 HUF = 3.355,00 lei, la cursul BNR de 1,3420 lei/100 HUF din 14.12.2026"},
        {Language::English, "12.500.000,5", "USD", 1, "4.3870", Day(2027, 1, 4),
         "12,500,000.50 USD = 54,837,502.19 lei, at the NBR rate of 4.3870 lei/USD of 2027-01-04"},
        {Language::Romanian, "0,004", "EUR", 1, "5.0960", Day(2026, 4, 9),
         "0,00 EUR = 0,00 lei, la cursul BNR de 5,0960 lei/EUR din 09.04.2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // It needs a name: an unnamed object would be destroyed at once and the language put back
        // before the sentence is written.
        const InLanguage language(c.language);
        // A refused conversion becomes the empty text, which fails the comparison instead of
        // dereferencing nothing.
        EXPECT_EQ(
            ConversionSentence(*ParseAmount(c.amount), c.currency, c.multiplier, c.rate, c.fixingDay).value_or(""),
            c.sentence);
    }
    // The published rate must have a decimal point, whatever the language; with a comma there is
    // no sentence.
    EXPECT_FALSE(ConversionSentence(*ParseAmount("1"), "EUR", 1, "5,0960", Day(2026, 4, 9)));
}

}  // namespace
}  // namespace pelivar
