/*
 * Converts amounts to lei at the bank's rate and adds VAT, on ExactDecimal digits. VatInLeiOf and
 * ConversionSentence both round the amount to the ban first, convert it with ToRonText and read
 * that text back through FromRomanianText, so they start from the same lei figure. ParseVatRate
 * turns typed text into the percent that VatInLeiOf takes.
 */
#include "engine/InvoiceAmounts.h"

#include "engine/LanguageForms.h"
#include "engine/RatesHistory.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

// Limits that keep every product exact and every text short: what the converter takes.
constexpr std::size_t MaxDigits = 24;

// The number ToRonText wrote ("5.096,00") back as a decimal.
std::optional<ExactDecimal> FromRomanianText(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // The marks are dropped and the scale is fixed at 2, so the text has to end in two decimals:
    // 5.096,00 becomes the digits 509600. Zero is left with no digits at all.
    std::string digits;
    for (const char c : *text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    return ExactDecimal{first == std::string::npos ? std::string() : digits.substr(first), 2};
}

}  // namespace

std::optional<VatInLei> VatInLeiOf(const ExactDecimal& amount, const ExactDecimal& rate, int multiplier,
                                   const ExactDecimal& vatPercent)
{
    const std::optional<ExactDecimal> net = FromRomanianText(ToRonText(RoundedToBan(amount), rate, multiplier));
    if (!net || vatPercent.digits.size() > MaxDigits)
        return std::nullopt;
    // net × percent / 100: the percent's scale grows by two.
    ExactDecimal share = Times(*net, vatPercent);
    share.scale += 2;
    // VAT is taken from the rounded net and the total from the two rounded figures, so that the
    // three add up: 5096.00 at 21 % gives 1070.16 and 6166.16.
    const ExactDecimal vat = RoundedTo(share, 2);
    return VatInLei{RoundedTo(*net, 2), vat, RoundedTo(Sum({*net, vat}), 2)};
}

std::optional<ExactDecimal> ParseVatRate(const std::string& typed)
{
    std::string text = typed;
    const std::size_t end = text.find_last_not_of(" \t");
    if (end != std::string::npos && text[end] == '%')
        text.erase(end);
    // A rate is a small number: no thousands, and two decimals at most.
    if (text.find('.') != std::string::npos)
        return std::nullopt;
    const std::optional<ExactDecimal> rate = ParseAmount(text);
    if (!rate || rate->scale > 2)
        return std::nullopt;
    const std::string hundredths = RoundedTo(*rate, 2).digits;  // "2100" for 21 %
    // The length stands in for a numeric comparison: 99,99 is 9999 and passes, 100 is exactly
    // 10000, and 100,01 is 10001 and is refused.
    if (hundredths.size() > 5 || (hundredths.size() == 5 && hundredths != "10000"))
        return std::nullopt;
    return rate;
}

std::string LanguageAmountText(const ExactDecimal& amount)
{
    std::string text = RomanianAmountText(amount);
    if (CurrentLanguage() == Language::Romanian)
        return text;
    // One pass swaps both marks; two replacements in turn would leave them the same.
    for (char& c : text)
        c = c == '.' ? ',' : c == ',' ? '.' : c;
    return text;
}

std::optional<std::string> ConversionSentence(const ExactDecimal& amount, const std::string& currency, int multiplier,
                                              const std::string& published, long fixingDay)
{
    const std::optional<ExactDecimal> rate = ParsePublishedValue(published);
    if (!rate)
        return std::nullopt;
    const ExactDecimal shown = RoundedToBan(amount);
    const std::optional<ExactDecimal> lei = FromRomanianText(ToRonText(shown, *rate, multiplier));
    if (!lei)
        return std::nullopt;
    return FormatText(Tr("{0} {1} = {2} lei, at the NBR rate of {3} lei/{4} of {5}"),
                      {LanguageAmountText(shown), currency, LanguageAmountText(*lei), RateText(published),
                       RateLabel(currency, multiplier), DayText(fixingDay)});
}

}  // namespace pelivar
