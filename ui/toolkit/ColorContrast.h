#pragma once
// Contrast of colours as the web's accessibility guidelines count it, for every back end and form:
// text at least 4.5:1 against its background, lines and marks at least 3:1.

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

constexpr double TextContrast = 4.5;
constexpr double LineContrast = 3.0;

// 1 (the same) to 21 (black on white).
double ContrastRatio(Color a, Color b);
// wanted where it stands out from background by at least ratio, else wanted moved towards
// white or black, whichever stands out more, just far enough (or as far as it goes).
Color WithContrast(Color wanted, Color background, double ratio);
// A colour part of the way from one to another (0: from, 1: to).
Color MixColors(Color from, Color to, double part);
// Dark enough that light text goes on it.
bool IsDarkColor(Color c);

}  // namespace pelivar
