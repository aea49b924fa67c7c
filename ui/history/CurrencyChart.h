#pragma once
// One currency's chart in the History window, with its own scale fitted to its values: the figures above it (the
// newest rate, its change against the fixing before it, the range's lowest and highest), the
// round-number and round-date grid, and one line per run of fixings without a gap.

#include <cstddef>
#include <string>
#include <vector>

#include "ui/history/ChartDrawing.h"
#include "ui/history/ChartStyle.h"
#include "engine/RatesHistory.h"

namespace pelivar {

// What a chart says in its plot when it has no line to draw: no rate of the range stored, or
// only one fixing (the stored daily document's, say, after a failed fetch).
const char* ChartNothingStoredText();
std::string ChartOneFixingText(const std::string& isoDate);

// The chart of one column of the history inside bounds, over the days firstDay..lastDay. rows
// are the history's rows inside those days, oldest first; the rows before them only serve as
// the fixing the newest one is compared with. The plot starts right of its value labels, and
// not left of plotLeft (the edge the stacked charts share).
ChartDrawing LayoutCurrencyChart(const RatesHistory& history, const HistoryColumn& column,
                                 const std::vector<std::size_t>& rows, double firstDay, double lastDay,
                                 const Rect& bounds, int plotLeft, const TextMeasure& measure,
                                 const chart::Metrics& metrics);

}  // namespace pelivar
