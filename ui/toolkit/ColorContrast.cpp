#include "ui/toolkit/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace pelivar {

namespace {

constexpr Color White{255, 255, 255};
constexpr Color Black{0, 0, 0};

double Channel(unsigned char value)
{
    const double c = value / 255.0;
    // x^2.4 as exp(2.4 ln x): the Windows program keeps out the C library's pow.
    return c <= 0.04045 ? c / 12.92 : std::exp(2.4 * std::log((c + 0.055) / 1.055));
}

double Luminance(Color c)
{
    return 0.2126 * Channel(c.red) + 0.7152 * Channel(c.green) + 0.0722 * Channel(c.blue);
}

}  // namespace

bool IsDarkColor(Color c)
{
    return Luminance(c) < 0.2;
}

double ContrastRatio(Color a, Color b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color MixColors(Color from, Color to, double part)
{
    auto channel = [part](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(std::clamp(static_cast<int>(std::lround(a + (b - a) * part)), 0, 255));
    };
    return {channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
}

Color WithContrast(Color wanted, Color background, double ratio)
{
    if (ContrastRatio(wanted, background) >= ratio)
        return wanted;
    const Color towards = ContrastRatio(White, background) >= ContrastRatio(Black, background) ? White : Black;
    // In steps of a fiftieth: the first that stands out enough, keeping as much of the hue as it can.
    for (int step = 1; step <= 50; ++step) {
        const Color moved = MixColors(wanted, towards, step / 50.0);
        if (ContrastRatio(moved, background) >= ratio)
            return moved;
    }
    return towards;
}

}  // namespace pelivar
