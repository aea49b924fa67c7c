/*
 * Calculates with decimals held as strings of ASCII digits plus a count of decimal places, so no
 * binary fraction enters a result. The parsers turn text into that form. Schoolbook addition and
 * multiplication then work on the digit strings, and one long division rounds a quotient. The
 * conversions to and from RON share a path: multiply the digits, settle the remaining power of ten
 * and divisor in HundredthsOf, then format with a comma and dots. Zero is the empty digit string
 * throughout, so code that needs a digit to show or cut puts zeros back first. Nothing is shared
 * between calls but constants.
 */
#include "engine/RomanianNumber.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pelivar {

namespace {

constexpr std::size_t MaxIntegerDigits = 15;
constexpr int MaxAmountScale = 4;
constexpr int MaxRateScale = 8;
// Twelve digits keep a rate below 10^12, so SmallNumber can turn it into a divisor well under
// MaxDivisor.
constexpr std::size_t MaxRateDigits = 12;
// Divisors stay below this, so that a remainder times ten fits in 64 bits.
constexpr std::uint64_t MaxDivisor = 100000000000000000ULL;  // 10^17

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True for an empty string too, so callers that need at least one digit test for emptiness
// themselves.
bool AllDigits(const std::string& text)
{
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// "000" becomes "", the form ExactDecimal uses for zero.
std::string WithoutLeadingZeros(const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// The scale counts the fraction's digits before zeros are stripped, so "0" and "0500" give digits
// "500" with scale 4, still 0.0500.
ExactDecimal Decimal(const std::string& integer, const std::string& fraction)
{
    return {WithoutLeadingZeros(integer + fraction), static_cast<int>(fraction.size())};
}

// Thousands grouped with dots: "1234567" gives "1.234.567".
std::string Grouped(const std::string& integer)
{
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three; i > 0 keeps "123"
        // from starting with one.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += '.';
        grouped += integer[i];
    }
    return grouped;
}

// "1.000" or "12.500.000": a first group of 1 to 3 digits, then groups of exactly 3.
bool IsGroupedInteger(const std::string& text)
{
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string group = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // The empty test catches a leading, doubled or trailing dot, which AllDigits would let
        // through.
        if (!AllDigits(group) || group.empty() || (first ? group.size() > 3 : group.size() != 3))
            return false;
        if (dot == std::string::npos)
            return true;
        first = false;
        start = dot + 1;
    }
}

std::string WithoutDots(std::string text)
{
    std::erase(text, '.');
    return text;
}

// Long multiplication from the right. The cells hold values 0 to 9, not characters, until the last
// loop. "25" × "5" first leaves 0, 2, 5, then 1, 2, 5, giving "125".
std::string Product(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return {};
    std::string result(a.size() + b.size(), 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        int carry = 0;
        for (std::size_t j = b.size(); j-- > 0;) {
            const int sum = result[i + j + 1] + (a[i] - '0') * (b[j] - '0') + carry;
            result[i + j + 1] = static_cast<char>(sum % 10);
            carry = sum / 10;
        }
        // Rows to the right never reach cell i, so it is still zero here and takes the carry, at
        // most 9, without overflowing a digit.
        result[i] = static_cast<char>(result[i] + carry);
    }
    for (char& c : result)
        c = static_cast<char>(c + '0');
    return WithoutLeadingZeros(result);
}

// An empty string gives 0, so FromRonText must refuse a zero rate before dividing by this.
std::optional<std::uint64_t> SmallNumber(const std::string& digits)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (value > MaxDivisor / 10)
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The test before multiplying allows exponents up to 17; 18 gives nullopt.
std::optional<std::uint64_t> PowerOfTen(int exponent)
{
    std::uint64_t value = 1;
    for (int i = 0; i < exponent; ++i) {
        if (value > MaxDivisor / 10)
            return std::nullopt;
        value *= 10;
    }
    return value;
}

// numerator / divisor rounded to a whole number, half away from zero (both are non-negative).
std::string RoundedQuotient(const std::string& numerator, std::uint64_t divisor)
{
    // The remainder is below the divisor before each step, so remainder / divisor after taking in
    // a digit is a single digit 0 to 9.
    std::string quotient;
    std::uint64_t remainder = 0;
    for (const char c : numerator) {
        remainder = remainder * 10 + static_cast<std::uint64_t>(c - '0');
        quotient += static_cast<char>('0' + remainder / divisor);
        remainder %= divisor;
    }
    quotient = WithoutLeadingZeros(quotient);
    // Tests for half or more without doubling the remainder. 25 / 10 leaves 5, and 5 >= 10 - 5
    // rounds 2 up to 3.
    if (remainder >= divisor - remainder) {
        // Add one, carrying.
        std::size_t i = quotient.size();
        // Trailing nines turn to zeros: "99" becomes "00" and then "100". An empty quotient, as
        // from 5 / 10, skips the loop and becomes "1".
        while (i > 0 && quotient[i - 1] == '9')
            quotient[--i] = '0';
        if (i == 0)
            quotient.insert(quotient.begin(), '1');
        else
            ++quotient[i - 1];
    }
    return quotient;
}

// A whole number of hundredths as "1.000,00".
std::string HundredthsText(std::string hundredths)
{
    // At least one digit must stand before the comma: "5" becomes "005" and reads "0,05", and ""
    // reads "0,00".
    if (hundredths.size() < 3)
        hundredths.insert(0, 3 - hundredths.size(), '0');
    const std::size_t point = hundredths.size() - 2;
    return Grouped(hundredths.substr(0, point)) + "," + hundredths.substr(point);
}

// numerator × 10^-numeratorScale / divisor, to the hundredth, as "1.000,00".
std::optional<std::string> HundredthsOf(std::string numerator, int numeratorScale, std::uint64_t divisor)
{
    // Move the scale onto the divisor, or as zeros onto the numerator.
    const int shift = numeratorScale - 2;
    // A scale below 2, even a negative one from FromRonText, appends zeros: "1000" with scale 0
    // becomes "100000" hundredths.
    if (shift < 0) {
        numerator.append(static_cast<std::size_t>(-shift), '0');
    } else {
        const std::optional<std::uint64_t> power = PowerOfTen(shift);
        // Dividing the limit instead of multiplying first keeps the test itself from overflowing.
        if (!power || divisor > MaxDivisor / *power)
            return std::nullopt;
        divisor *= *power;
    }
    if (divisor == 0)
        return std::nullopt;
    return HundredthsText(RoundedQuotient(numerator.empty() ? "0" : numerator, divisor));
}

// The digits of value written with scale decimals (scale at least value.scale).
std::string ScaledDigits(const ExactDecimal& value, int scale)
{
    return value.digits + std::string(static_cast<std::size_t>(scale - value.scale), '0');
}

// Adds from the last digits, taking a missing digit as 0, and runs on while a carry is left: "95"
// + "7" gives "102". An empty string counts as zero.
std::string DigitSum(const std::string& a, const std::string& b)
{
    std::string sum;
    int carry = 0;
    for (std::size_t i = 0; i < a.size() || i < b.size() || carry != 0; ++i) {
        const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int digit = da + db + carry;
        sum.insert(sum.begin(), static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    return WithoutLeadingZeros(sum);
}

}  // namespace

std::optional<ExactDecimal> ParsePublishedValue(const std::string& text)
{
    const std::size_t point = text.find('.');
    const std::string integer = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // A second point ends up in fraction and fails AllDigits; ".5" and "5." are refused for their
    // empty side.
    if (integer.empty() || !AllDigits(integer) || !AllDigits(fraction) ||
        (point != std::string::npos && fraction.empty()))
        return std::nullopt;
    return Decimal(integer, fraction);
}

std::optional<std::string> RomanianRateText(const std::string& published)
{
    // The parse only validates. The answer is made from the text itself, so trailing zeros survive
    // and at most one point needs replacing.
    if (!ParsePublishedValue(published))
        return std::nullopt;
    std::string text = published;
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text[point] = ',';
    return text;
}

std::optional<ExactDecimal> ParseAmount(const std::string& typed)
{
    const std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const std::string text = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);

    std::string integer;
    std::string fraction;
    // Splits at the first comma; a second comma, or a point after it, stays in fraction and is
    // refused by AllDigits below.
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) {
        integer = text.substr(0, comma);
        fraction = text.substr(comma + 1);
        if (integer.find('.') != std::string::npos && !IsGroupedInteger(integer))
            return std::nullopt;
        integer = WithoutDots(integer);
    } else {
        // Points group thousands only; the decimals follow a comma.
        if (text.find('.') != std::string::npos && !IsGroupedInteger(text))
            return std::nullopt;
        integer = WithoutDots(text);
    }
    if (comma != std::string::npos && fraction.empty())
        return std::nullopt;
    if (integer.empty() || !AllDigits(integer) || !AllDigits(fraction))
        return std::nullopt;
    // Leading zeros do not count towards the 15 digits, but trailing zeros count towards the 4
    // decimals: "1,00000" is refused.
    if (WithoutLeadingZeros(integer).size() > MaxIntegerDigits || fraction.size() > MaxAmountScale)
        return std::nullopt;
    return Decimal(integer, fraction);
}

std::optional<std::string> WithDecimalComma(const std::string& text)
{
    // "1.000" gets no suggestion, because ParseAmount already reads it as one thousand.
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.find('.', point + 1) != std::string::npos ||
        text.find(',') != std::string::npos || ParseAmount(text))
        return std::nullopt;
    std::string comma = text;
    comma[point] = ',';
    // The changed text must itself parse, so ".5" is not offered as ",5".
    if (!ParseAmount(comma))
        return std::nullopt;
    const std::size_t first = comma.find_first_not_of(" \t");
    return comma.substr(first, comma.find_last_not_of(" \t") - first + 1);
}

ExactDecimal RoundedToBan(const ExactDecimal& amount)
{
    // Fewer than two decimals are left as they are, so the result's scale can be 0 or 1.
    if (amount.scale <= 2)
        return amount;
    const std::uint64_t divisor = *PowerOfTen(amount.scale - 2);
    return {WithoutLeadingZeros(RoundedQuotient(amount.digits.empty() ? "0" : amount.digits, divisor)), 2};
}

std::string RomanianAmountText(const ExactDecimal& amount)
{
    // Empty when the scale is too large for HundredthsOf to bring into the divisor.
    return HundredthsOf(amount.digits, amount.scale, 1).value_or("");
}

std::optional<std::string> ToRonText(const ExactDecimal& amount, const ExactDecimal& rate, int multiplier)
{
    if (multiplier < 1 || rate.scale > MaxRateScale || rate.digits.size() > MaxRateDigits ||
        amount.scale > MaxAmountScale)
        return std::nullopt;
    // 1000 at 5.0960 multiplies to "50960000" with scale 4; dividing by 100 leaves 509600
    // hundredths, "5.096,00". A multiplier of 100 makes the divisor 100 times larger.
    return HundredthsOf(Product(amount.digits, rate.digits), amount.scale + rate.scale,
                        static_cast<std::uint64_t>(multiplier));
}

std::optional<std::string> FromRonText(const ExactDecimal& ron, const ExactDecimal& rate, int multiplier)
{
    if (multiplier < 1 || rate.digits.empty() || rate.scale > MaxRateScale || rate.digits.size() > MaxRateDigits ||
        ron.scale > MaxAmountScale)
        return std::nullopt;
    // ron × multiplier / (rate.digits × 10^-rate.scale) = ron × multiplier × 10^rate.scale / rate.digits
    const std::optional<std::uint64_t> divisor = SmallNumber(rate.digits);
    if (!divisor)
        return std::nullopt;
    std::string numerator = Product(ron.digits, std::to_string(multiplier));
    // 1000 RON at 5.0960 passes scale -4, so six zeros are appended: 1000000000 / 50960 rounds to
    // 19623, "196,23".
    return HundredthsOf(numerator, ron.scale - rate.scale, *divisor);
}

ExactDecimal RoundedTo(const ExactDecimal& value, int places)
{
    if (value.scale <= places)
        return {WithoutLeadingZeros(ScaledDigits(value, places)), places};
    std::string digits = value.digits.empty() ? "0" : value.digits;
    // Round one digit at a time down to the last one cut, then on that one: exact for any scale.
    const std::size_t cut = static_cast<std::size_t>(value.scale - places);
    // Pads so that the first digit cut exists: 0.0004 to two places turns "4" into "04", keeps
    // nothing and gives zero.
    if (digits.size() < cut)
        digits.insert(0, cut - digits.size(), '0');
    const std::string kept = digits.substr(0, digits.size() - cut);
    // The first digit cut decides alone, since 5 or more there means at least half whatever
    // follows. 4.93149 to three places looks at the 4 and stays 4.931.
    const bool roundUp = digits[digits.size() - cut] >= '5';
    return {WithoutLeadingZeros(roundUp ? DigitSum(kept.empty() ? "0" : kept, "1") : kept), places};
}

ExactDecimal Sum(const std::vector<ExactDecimal>& values)
{
    // Brings the values to the largest scale so their last digits line up; an empty list gives
    // zero with scale 0.
    int scale = 0;
    for (const ExactDecimal& value : values)
        scale = std::max(scale, value.scale);
    std::string sum;
    for (const ExactDecimal& value : values)
        sum = DigitSum(sum, ScaledDigits(value, scale));
    return {sum, scale};
}

ExactDecimal Times(const ExactDecimal& a, const ExactDecimal& b)
{
    // Scales add and nothing is rounded or trimmed: 1.50 × 2.0 is "3000" with scale 3.
    return {Product(a.digits, b.digits), a.scale + b.scale};
}

std::optional<ExactDecimal> RoundedMean(const std::vector<ExactDecimal>& values, int places)
{
    if (values.empty() || values.size() > 100000)
        return std::nullopt;
    const ExactDecimal sum = Sum(values);
    // sum × 10^-scale / count, to places decimals: (sum × 10^(places - scale)) / count.
    std::string numerator = sum.digits.empty() ? "0" : sum.digits;
    // The count and any surplus power of ten form one divisor, so rounding happens once. The mean
    // of 4.9315 and 4.9316 to four places is 98631 / 2, a half, which gives 4.9316.
    std::uint64_t divisor = values.size();
    if (places >= sum.scale) {
        numerator.append(static_cast<std::size_t>(places - sum.scale), '0');
    } else {
        const std::optional<std::uint64_t> power = PowerOfTen(sum.scale - places);
        if (!power || divisor > MaxDivisor / *power)
            return std::nullopt;
        divisor *= *power;
    }
    return ExactDecimal{WithoutLeadingZeros(RoundedQuotient(numerator, divisor)), places};
}

std::string PointText(const ExactDecimal& value)
{
    std::string digits = value.digits;
    const std::size_t scale = static_cast<std::size_t>(value.scale);
    // Leaves a digit before the point: "500" with scale 4 becomes "00500", then "0.0500". Zero
    // with scale 0 becomes "0".
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale == 0)
        return digits;
    return digits.substr(0, digits.size() - scale) + "." + digits.substr(digits.size() - scale);
}

}  // namespace pelivar
