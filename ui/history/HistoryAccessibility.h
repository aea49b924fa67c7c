#pragma once
// What the History window is to a screen reader and to the keyboard: its parts in reading order
// (the range buttons, the status line, "Try again", each chart named for its currency and range
// with its figures as the description), which of them Tab reaches, and where its focus is drawn.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/history/HistoryLayout.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// What has the keyboard focus: a range button, the "Try again" button or a chart.
struct HistoryFocus {
    enum class Kind { Range, Retry, Chart } kind = Kind::Range;
    std::size_t index = 0;  // the range's place in AllRanges, or the chart's
    bool operator==(const HistoryFocus&) const = default;
};

struct HistoryParts {
    std::vector<AccessiblePart> parts;
    std::vector<std::optional<HistoryFocus>> focus;  // of each part, for those Tab reaches
};

// A chart's accessible name: "EUR, 1 month".
std::string ChartAccessibleName(const ChartDrawing& chart, HistoryRange range);
HistoryParts HistoryAccessibleParts(const HistoryLayout& layout, HistoryRange range);
// The part with this focus, -1 when there is none (a "Try again" button gone).
int PartIndex(const HistoryParts& parts, const HistoryFocus& focus);
// The focus Tab (forward) or Shift+Tab moves to from focused, round the window.
std::optional<HistoryFocus> NextFocus(const HistoryParts& parts, const std::optional<HistoryFocus>& focused,
                                      bool forward);
// The range a key chooses: 1, 3, Y and 5 the spans they name, Left and Right the one beside the
// current range; nothing for other keys.
std::optional<HistoryRange> RangeForKey(const KeyPress& key, HistoryRange current);

}  // namespace pelivar
