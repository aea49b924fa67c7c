#pragma once
// The History window's picture, computed once from the rates: the top bar with the range
// buttons and the status, the charts stacked under it (scrolled when they do not all fit), and
// what lies under the pointer or a click. HistoryPainting draws it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/history/ChartDrawing.h"
#include "ui/history/HistoryRange.h"
#include "engine/RatesHistory.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

struct RangeButton {
    HistoryRange range;
    Rect bounds;
};

// A line of text and where it stands, for what a screen reader reads.
struct PlacedText {
    std::string text;
    Rect bounds;
};

struct HistoryLayout {
    Size client;
    double scale = 1;       // of the sizes written for 96 dpi
    WindowColors palette;   // the window's, which the colours are made from
    int chartsTop = 0;      // the charts scroll under the top bar, which ends here
    int contentHeight = 0;  // of the charts, all of them
    int maxScroll = 0;      // 0 when they all fit
    int scroll = 0;         // the view's, kept within 0..maxScroll
    std::vector<RangeButton> buttons;
    std::optional<Rect> retry;         // the button that fetches again after a failed fetch
    std::optional<Rect> exportButton;  // "Export...", when there are rates to export
    std::optional<Rect> scrollTrack;
    std::optional<Rect> scrollThumb;
    std::vector<ChartDrawing> charts;
    std::vector<RectItem> rects;       // the top bar, its buttons, the scroll bar
    std::vector<TextItem> texts;       // the button captions, the status, a note when there is nothing to show
    std::optional<PlacedText> status;  // the status line whole, as cut to fit or not
    std::optional<PlacedText> note;    // said when there is no chart
};

// What the window shows, apart from the rates.
struct HistoryView {
    HistoryRange range = HistoryRange::OneMonth;
    double lastDay = 0;            // today
    std::string status;            // "" or a line about the fetch
    bool offerRetry = false;       // a "Try again" button beside the status
    bool currenciesChosen = true;  // tells "none chosen" from "none stored" when there is nothing to show
    int scroll = 0;                // pixels the charts are scrolled up by
    double scale = 1;              // the screen's dpi / 96
    WindowColors palette{};        // the window's colours
};

// Shown when there is no chart: no currencies are chosen, or none of theirs is stored.
const char* HistoryNoCurrenciesText();
const char* HistoryNothingStoredText();
const char* HistoryTryAgainText();
const char* HistoryExportText();
// Said once in the top bar: what the charts' values are in, and per how many units where a
// chart's multiplier is not 1 ("100 HUF").
std::string HistoryUnitText(const std::vector<std::string>& multipliedHeaders);
const char* HistoryShortUnitText();

// The whole picture for a client area. Dates before the range only serve as the fixing before
// the first one shown (the change is counted against it).
HistoryLayout LayoutHistory(const RatesHistory& history, const HistoryView& view, Size client,
                            const TextMeasure& measure);
// The client size that shows this many charts comfortably, within a work area (the window's
// frame around it included); charts that do not fit then scroll.
Size PreferredClientSize(std::size_t chartCount, const Rect& workArea, double scale);

// The fixing nearest the pointer in the chart under it.
struct Hover {
    std::size_t chart = 0;
    std::size_t sample = 0;
};
std::optional<Hover> LookupPointer(const HistoryLayout& layout, Point pointer);
// The range button under a click.
std::optional<HistoryRange> LookupButton(const HistoryLayout& layout, Point click);
// A click on the scroll bar: -1 above the thumb (a page up), 1 below it, 0 on it.
std::optional<int> LookupScrollPage(const HistoryLayout& layout, Point click);
// A click on the "Try again" button.
bool LookupRetry(const HistoryLayout& layout, Point click);
// A click on the "Export..." button.
bool LookupExport(const HistoryLayout& layout, Point click);

}  // namespace pelivar
