#pragma once
// Numbers in fixed-point decimal text, without the C library's formatter: on Windows its
// floating-point part alone adds some 30 KB to the program.

#include <string>

namespace pelivar {

// The text std::printf("%.*f", decimals, value) writes in the "C" locale: the exact binary
// value rounded to `decimals` places, a tie to the even last digit; "-" for anything negative,
// also "-0.00"; "inf" and "nan" with their sign. A negative count means six, as there.
std::string FixedDecimal(double value, int decimals);

}  // namespace pelivar
