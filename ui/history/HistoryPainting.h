#pragma once
// Draws the History window's layout on a canvas.

#include <optional>

#include "ui/history/HistoryLayout.h"

namespace pelivar {

// Where the keyboard focus is drawn: around a button of the top bar, or around a chart (which
// the top bar covers when it is scrolled under it).
struct FocusFrame {
    Rect rect;
    bool inTopBar = false;
};

// Draws the layout, the hovered fixing's date and value when there is one, and the focus.
void DrawHistory(const HistoryLayout& layout, const std::optional<Hover>& hover, const TextMeasure& measure,
                 Canvas& canvas, const std::optional<FocusFrame>& focus = std::nullopt);

}  // namespace pelivar
