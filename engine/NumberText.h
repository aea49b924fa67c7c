#pragma once
// Numbers in fixed-point decimal text, without the C library's formatter: on Windows its
// floating-point part alone adds some 30 KB to the program. Dates are written by DateTime.h.

#include <string>

namespace pelivar {

// The text std::printf("%.*f", decimals, value) writes in the "C" locale: the exact binary
// value rounded to `decimals` places, a tie to the even last digit; "-" for anything negative,
// also "-0.00"; "inf" and "nan" with their sign. A negative count means six, as there.
std::string FixedDecimal(double value, int decimals);

// A number with a fixed count of decimals, '.' as the decimal point, '-' for negatives; no
// "-0.00" for a negative value that rounds to zero.
std::string FormatNumber(double value, int decimals);

}  // namespace pelivar
