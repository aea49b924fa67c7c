#pragma once
// The History window's colours, and its fonts and sizes at a screen's dpi: one look for the
// charts, the top bar and the hover box.

#include <algorithm>
#include <cmath>

#include "ui/toolkit/Toolkit.h"

namespace pelivar::chart {

inline constexpr Color Background{255, 255, 255};
inline constexpr Color FrameColor{190, 190, 190};
inline constexpr Color GridColor{232, 232, 232};
inline constexpr Color AxisText{96, 96, 96};
inline constexpr Color TextColor{0, 0, 0};
inline constexpr Color SeriesColor{0, 90, 170};
inline constexpr Color RiseColor{0, 128, 0};
inline constexpr Color FallColor{176, 0, 0};
inline constexpr Color ButtonFace{236, 236, 236};
inline constexpr Color ButtonChosen{0, 90, 170};
inline constexpr Color White{255, 255, 255};
inline constexpr Color HoverLine{150, 150, 150};
inline constexpr Color HoverBox{255, 255, 225};

inline constexpr Color ScrollTrack{240, 240, 240};
inline constexpr Color ScrollThumb{190, 190, 190};

inline int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// The fonts and the sizes at a screen's dpi.
struct Metrics {
    explicit Metrics(double scale)
        : scale(std::clamp(std::isfinite(scale) ? scale : 1.0, 0.5, 4.0)),
          title{"Arial", Px(14), true, false},
          figure{"Arial", Px(13), false, false},
          axis{"Arial", Px(11), false, false}
    {
    }
    int Px(int pixels) const { return Round(pixels * scale); }

    double scale;
    Font title;
    Font figure;
    Font axis;
};

}  // namespace pelivar::chart
