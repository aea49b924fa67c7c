#pragma once
// Draws the History window's layout on a canvas.

#include <optional>

#include "ui/history/HistoryLayout.h"

namespace pelivar {

// Draws the layout, and the hovered fixing's date and value when there is one.
void DrawHistory(const HistoryLayout& layout, const std::optional<Hover>& hover, const TextMeasure& measure,
                 Canvas& canvas);

}  // namespace pelivar
