#pragma once
// Numbers as Romanian accountants write them: a decimal comma, and dots between the thousands
// of an amount ("1.000,00"). Amounts are worked out in exact decimals, never in binary floating
// point, so that a half cent rounds the way it is written: half away from zero.

#include <optional>
#include <string>
#include <vector>

namespace pelivar {

// A non-negative decimal: digits × 10^-scale. digits has no leading zeros ("" is zero).
struct ExactDecimal {
    std::string digits;
    int scale = 0;
};

// A rate as the bank published it ("5.0960") with a decimal comma ("5,0960"), every digit
// kept; nullopt when the text is no plain decimal number.
std::optional<std::string> RomanianRateText(const std::string& published);

// A value the bank published, "5.0960" or "5": digits with an optional point. nullopt for
// anything else, a sign included.
std::optional<ExactDecimal> ParsePublishedValue(const std::string& text);

// An amount a person typed, blanks around it allowed, in the one form Romanian accountants write:
// a comma is the decimal mark and points only group thousands, in threes ("1.000,50", "1000,5",
// "12.500.000", "1.000"). A point anywhere else ("1.5", "1.00", "1000.5") is refused rather than
// guessed at. At most 15 digits before the comma and 4 after it. nullopt for a negative, empty
// or malformed amount.
std::optional<ExactDecimal> ParseAmount(const std::string& typed);
// For an amount refused only because its one point stands where a decimal mark would ("1.5",
// "1000.50"), the same amount with a decimal comma ("1,5"); nullopt otherwise.
std::optional<std::string> WithDecimalComma(const std::string& text);

// The amount rounded to the ban (two places), half away from zero: what RomanianAmountText shows.
ExactDecimal RoundedToBan(const ExactDecimal& amount);

// A decimal rounded to two places, half away from zero, as "1.000,00".
std::string RomanianAmountText(const ExactDecimal& amount);

// The value in RON of amount units of a currency at a rate given per multiplier units
// ("100 HUF = 1,3420"), to the ban, half away from zero: "5.096,00" for 1000 EUR at 5.0960.
// nullopt when the numbers are beyond what can be worked out exactly.
std::optional<std::string> ToRonText(const ExactDecimal& amount, const ExactDecimal& rate, int multiplier);
// The reverse: what ron RON buy of the currency at that rate, to two places. nullopt for a
// rate of zero or numbers beyond what can be worked out exactly.
std::optional<std::string> FromRonText(const ExactDecimal& ron, const ExactDecimal& rate, int multiplier);

// The decimal rounded to places decimals, half away from zero, with exactly that scale
// (trailing zeros kept, as the bank writes "4.9300").
ExactDecimal RoundedTo(const ExactDecimal& value, int places);

// The exact sum of decimals of any scales.
ExactDecimal Sum(const std::vector<ExactDecimal>& values);

// The exact product of two decimals.
ExactDecimal Times(const ExactDecimal& a, const ExactDecimal& b);

// The arithmetic mean of values rounded to places decimals, half away from zero, worked out
// exactly: the way the bank rounds its averages. nullopt for no values or a count beyond what can
// be divided exactly.
std::optional<ExactDecimal> RoundedMean(const std::vector<ExactDecimal>& values, int places);

// The decimal with a point and all of its scale's digits: "4.9315", "0.0500", "12".
std::string PointText(const ExactDecimal& value);

}  // namespace pelivar
