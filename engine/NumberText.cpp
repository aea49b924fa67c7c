/*
 * Writes a double as fixed-point text by exact integer arithmetic. FixedDecimal splits the value
 * into a mantissa and a power of two, multiplies the mantissa by ten per decimal, applies the
 * power as a shift with rounding, then puts the point into the digits. Multiplying has to come
 * before a right shift, which drops bits the result still needs.
 */
#include "engine/NumberText.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace pelivar {

namespace {

// An unsigned integer of any size, 32 bits a limb, least significant first.
using BigNumber = std::vector<std::uint32_t>;

// Computes number * factor + addend in place. The 64-bit carry cannot overflow: (2^32-1)^2 +
// (2^32-1) is below 2^64.
void MultiplyAdd(BigNumber& number, std::uint32_t factor, std::uint32_t addend)
{
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : number) {
        carry += static_cast<std::uint64_t>(limb) * factor;
        limb = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    // An empty number becomes just the addend, as when rounding up after every limb was shifted
    // out.
    if (carry)
        number.push_back(static_cast<std::uint32_t>(carry));
}

bool Bit(const BigNumber& number, std::size_t index)
{
    return index / 32 < number.size() && (number[index / 32] >> (index % 32) & 1);
}

// Any of the bits below `count` set.
bool AnyBitBelow(const BigNumber& number, std::size_t count)
{
    for (std::size_t i = 0; i < count / 32 && i < number.size(); ++i)
        if (number[i])
            return true;
    return count % 32 && count / 32 < number.size() && (number[count / 32] & ((1u << (count % 32)) - 1));
}

BigNumber ShiftedRight(const BigNumber& number, std::size_t count)
{
    BigNumber result;
    const std::size_t limbs = count / 32;
    const unsigned bits = count % 32;
    for (std::size_t i = limbs; i < number.size(); ++i) {
        std::uint64_t pair = number[i];
        if (i + 1 < number.size())
            pair |= static_cast<std::uint64_t>(number[i + 1]) << 32;
        result.push_back(static_cast<std::uint32_t>(pair >> bits));
    }
    return result;
}

BigNumber ShiftedLeft(const BigNumber& number, std::size_t count)
{
    BigNumber result(count / 32, 0);
    const unsigned bits = count % 32;
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : number) {
        result.push_back(limb << bits | carry);
        // Shifting a 32-bit limb by 32 is undefined, so whole-limb shifts take no carry.
        carry = bits ? limb >> (32 - bits) : 0;
    }
    // This may leave a zero limb on top; IsZero and DecimalDigits accept one.
    result.push_back(carry);
    return result;
}

bool IsZero(const BigNumber& number)
{
    for (const std::uint32_t limb : number)
        if (limb)
            return false;
    return true;
}

// The decimal digits, most significant first; "0" for zero.
std::string DecimalDigits(BigNumber number)
{
    std::string digits;
    do {
        std::uint64_t remainder = 0;
        // Long division by ten from the top limb down; what remains is the next digit, lowest
        // first.
        for (std::size_t i = number.size(); i-- > 0;) {
            const std::uint64_t part = remainder << 32 | number[i];
            number[i] = static_cast<std::uint32_t>(part / 10);
            remainder = part % 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    } while (!IsZero(number));
    return digits;
}

}  // namespace

std::string FixedDecimal(double value, int decimals)
{
    if (decimals < 0)
        decimals = 6;
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    const std::string sign = bits >> 63 ? "-" : "";
    const int exponentField = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponentField == 0x7FF)
        return sign + (fraction ? "nan" : "inf");

    // value = mantissa * 2^exponent, exactly.
    const std::uint64_t mantissa = exponentField ? fraction | std::uint64_t{1} << 52 : fraction;
    // 1075 is the exponent bias 1023 plus 52 fraction bits: 1.0 has field 1023, giving 2^52 *
    // 2^-52. Field 0 (zero and subnormals) lacks the implied leading 1 and shares field 1's
    // exponent.
    const int exponent = (exponentField ? exponentField : 1) - 1075;

    // The value times 10^decimals, rounded to an integer: its digits are the text's.
    BigNumber scaled{static_cast<std::uint32_t>(mantissa), static_cast<std::uint32_t>(mantissa >> 32)};
    for (int i = 0; i < decimals; ++i)
        MultiplyAdd(scaled, 10, 0);
    if (exponent >= 0) {
        scaled = ShiftedLeft(scaled, static_cast<std::size_t>(exponent));
    } else {
        const std::size_t shift = static_cast<std::size_t>(-exponent);
        // Both tests read bits the shift drops. With no decimals, 2.5 is 5 * 2^50 shifted by 51:
        // exactly half, and 2 is even, so it stays 2; 3.5 leaves 3, odd, and becomes 4.
        const bool half = Bit(scaled, shift - 1);
        const bool aboveHalf = half && AnyBitBelow(scaled, shift - 1);
        scaled = ShiftedRight(scaled, shift);
        const bool odd = !scaled.empty() && (scaled[0] & 1);
        if (aboveHalf || (half && odd))
            MultiplyAdd(scaled, 1, 1);
    }

    std::string digits = DecimalDigits(scaled);
    const std::size_t places = static_cast<std::size_t>(decimals);
    // Keeps a digit before the point: 0.05 to two places gives "5", padded to "005", then "0.05".
    if (digits.size() <= places)
        digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - places, 1, '.');
    return sign + digits;
}

std::string FormatNumber(double value, int decimals)
{
    // The sign is judged on the rounded text: -0.004 to two places loses it, "-inf" keeps it.
    std::string result = FixedDecimal(value, decimals);
    // No "-0.00".
    if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos)
        result.erase(0, 1);
    return result;
}

}  // namespace pelivar
