#include "ui/history/ChartStyle.h"

namespace pelivar::chart {

namespace {

constexpr Color White{255, 255, 255};
constexpr Color Black{0, 0, 0};
// The colours the window was first drawn in, on white; kept wherever they stand out enough.
constexpr Color PreferredSeries{0, 90, 170};
constexpr Color PreferredRise{0, 128, 0};
constexpr Color PreferredFall{176, 0, 0};
constexpr Color LightHoverBox{255, 255, 225};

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

bool IsDark(Color c)
{
    return Luminance(c) < 0.2;
}

}  // namespace

double ContrastRatio(Color a, Color b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color Mix(Color from, Color to, double part)
{
    auto channel = [part](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(std::clamp(Round(a + (b - a) * part), 0, 255));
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
        const Color moved = Mix(wanted, towards, step / 50.0);
        if (ContrastRatio(moved, background) >= ratio)
            return moved;
    }
    return towards;
}

ChartColors::ChartColors(const WindowColors& colors) : palette(colors)
{
    background = colors.background;
    // A palette whose text does not stand out (a broken theme) still gets readable text.
    text = WithContrast(colors.text, background, TextContrast);
    axisText = WithContrast(Mix(text, background, 0.35), background, TextContrast);
    grid = Mix(background, text, IsDark(background) ? 0.18 : 0.09);
    frame = Mix(background, text, 0.3);
    series = WithContrast(PreferredSeries, background, LineContrast);
    rise = WithContrast(PreferredRise, background, TextContrast);
    fall = WithContrast(PreferredFall, background, TextContrast);
    buttonFace = colors.button;
    buttonText = WithContrast(colors.buttonText, buttonFace, TextContrast);
    // The chosen range in the series' colour, its caption white or black, whichever reads.
    buttonChosen = series;
    buttonChosenText = ContrastRatio(White, series) >= ContrastRatio(Black, series) ? White : Black;
    hoverLine = Mix(background, text, 0.4);
    const bool dark = IsDark(background);
    hoverBox = dark ? Mix(background, text, 0.15) : LightHoverBox;
    hoverText = WithContrast(text, hoverBox, TextContrast);
    scrollTrack = Mix(background, text, 0.06);
    scrollThumb = Mix(background, text, 0.3);
}

}  // namespace pelivar::chart
