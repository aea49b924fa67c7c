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

bool IsDark(Color c)
{
    return IsDarkColor(c);
}

}  // namespace

Color Mix(Color from, Color to, double part)
{
    return MixColors(from, to, part);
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
