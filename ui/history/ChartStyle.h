#pragma once
// The History window's colours, taken from the window's palette, and its fonts and sizes at a
// screen's dpi: one look for the charts, the top bar and the hover box.

#include <algorithm>
#include <cmath>

#include "ui/toolkit/ColorContrast.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar::chart {

// Contrast of two colours, and a colour moved just far enough to stand out (ui/toolkit/ColorContrast.h).
using pelivar::ContrastRatio;
using pelivar::WithContrast;
// A colour part of the way from one to another (0: from, 1: to).
Color Mix(Color from, Color to, double part);

// Text at least this far from its background, lines and marks at least that.
using pelivar::LineContrast;
using pelivar::TextContrast;

// Every colour the window draws with, from its palette: the greys between the background and
// the text, the series and the rise and fall kept readable on a light or a dark background.
struct ChartColors {
    ChartColors() : ChartColors(WindowColors{}) {}
    explicit ChartColors(const WindowColors& colors);
    bool operator==(const ChartColors&) const = default;

    WindowColors palette;
    Color background;
    Color text;
    Color axisText;  // value and date labels, notes
    Color grid;
    Color frame;
    Color series;
    Color rise;
    Color fall;  // also the status line's
    Color buttonFace;
    Color buttonText;
    Color buttonChosen;
    Color buttonChosenText;
    Color hoverLine;
    Color hoverBox;
    Color hoverText;
    Color scrollTrack;
    Color scrollThumb;
};

inline int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// The fonts and the sizes at a screen's dpi, and the colours of the window's palette.
struct Metrics {
    explicit Metrics(double scale, const ChartColors& colors = {})
        : scale(std::clamp(std::isfinite(scale) ? scale : 1.0, 0.5, 4.0)),
          colors(colors),
          title{"Arial", Px(14), true, false},
          figure{"Arial", Px(13), false, false},
          axis{"Arial", Px(11), false, false}
    {
    }
    int Px(int pixels) const { return Round(pixels * scale); }

    double scale;
    ChartColors colors;
    Font title;
    Font figure;
    Font axis;
};

}  // namespace pelivar::chart
