#pragma once
// The History window's picture, computed once from the rates: the range buttons, one chart per
// currency with its own scale, round-number ticks, the points, the figures above each chart,
// and what lies under the pointer. Back ends only draw the result (DrawHistory).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RatesHistory.h"
#include "toolkit/Toolkit.h"

namespace pelivar {

enum class HistoryRange { OneMonth, ThreeMonths, OneYear, FiveYears };
constexpr HistoryRange AllRanges[] = {HistoryRange::OneMonth, HistoryRange::ThreeMonths, HistoryRange::OneYear,
                                      HistoryRange::FiveYears};
// Fixing days d with lastDay - RangeDays < d <= lastDay are shown.
int RangeDays(HistoryRange range);
std::string RangeCaption(HistoryRange range);

// Values a chart can place on a scale: zero, or a magnitude from SmallestScalable to
// LargestScalable. Others (a subnormal, a number near the largest double) are left out of the
// line and the chart says so: no rate is anywhere near them.
constexpr double SmallestScalable = 1e-9;
constexpr double LargestScalable = 1e12;
bool IsScalable(double value);

// Round-number ticks covering [low, high]: 1, 2 or 5 times a power of ten apart, at most
// maxTicks + 2 of them (maxTicks from 1 to MaxTickCount); the first at or below low, the last
// at or above high, where low and high are scalable. Any other input gives a few finite ticks.
constexpr int MaxTickCount = 50;
struct Ticks {
    std::vector<double> values;
    double step = 1;
    int decimals = 0;  // enough to tell neighbouring ticks apart
};
Ticks RoundTicks(double low, double high, int maxTicks);

// A number with a fixed count of decimals, '.' as the decimal point, '-' for negatives.
std::string FormatNumber(double value, int decimals);

struct TextItem {
    std::string text;
    Point topLeft;
    Font font;
    Color color;
};

struct LineItem {
    std::vector<Point> points;
    Color color;
    int width = 1;
};

struct RectItem {
    Rect rect;
    Color color;
    bool filled = true;
};

// A plotted fixing: where it is and what hovering over it tells.
struct ChartSample {
    Point at;
    double day = 0;
    std::string value;  // as published, or per one unit when the chart says so
};

struct ChartDrawing {
    std::string header;  // "EUR", "100 HUF"
    Rect bounds;         // the whole chart, its figures included
    Rect plot;           // the area the line lives in
    Ticks scale;
    bool perUnit = false;  // the multiplier changed inside the range: values per one unit
    std::vector<RectItem> rects;
    std::vector<LineItem> lines;  // one per run of days without a gap
    std::vector<TextItem> texts;
    std::vector<ChartSample> samples;  // left to right
};

struct RangeButton {
    HistoryRange range;
    Rect bounds;
};

struct HistoryLayout {
    Size client;
    double scale = 1;  // of the sizes written for 96 dpi
    int chartsTop = 0;  // the charts scroll under the top bar, which ends here
    int contentHeight = 0;  // of the charts, all of them
    int maxScroll = 0;      // 0 when they all fit
    int scroll = 0;         // the view's, kept within 0..maxScroll
    std::vector<RangeButton> buttons;
    std::optional<Rect> retry;  // the button that fetches again after a failed fetch
    std::optional<Rect> scrollTrack;
    std::optional<Rect> scrollThumb;
    std::vector<ChartDrawing> charts;
    std::vector<RectItem> rects;  // the top bar, its buttons, the scroll bar
    std::vector<TextItem> texts;  // the button captions, the status, a note when there is nothing to show
};

// What the window shows, apart from the rates.
struct HistoryView {
    HistoryRange range = HistoryRange::OneMonth;
    double lastDay = 0;  // today
    std::string status;  // "" or a line about the fetch
    bool offerRetry = false;       // a "Try again" button beside the status
    bool currenciesChosen = true;  // tells "none chosen" from "none stored" when there is nothing to show
    int scroll = 0;                // pixels the charts are scrolled up by
    double scale = 1;              // the screen's dpi / 96
};

// Shown when there is no chart: no currencies are chosen, or none of theirs is stored.
extern const char* const HistoryNoCurrenciesText;
extern const char* const HistoryNothingStoredText;
extern const char* const HistoryTryAgainText;

// Measures one line of text in a font.
using TextMeasure = std::function<Size(const std::string& text, const Font& font)>;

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

// Draws the layout, and the hovered fixing's date and value when there is one.
void DrawHistory(const HistoryLayout& layout, const std::optional<Hover>& hover, const TextMeasure& measure,
                 Canvas& canvas);

}  // namespace pelivar
