#include "ui/history/HistoryLayout.h"

#include <algorithm>
#include <cmath>

#include "ui/history/ChartStyle.h"
#include "ui/history/CurrencyChart.h"

namespace pelivar {

using namespace chart;

const char* const HistoryNoCurrenciesText = "No currencies chosen: choose them with Options.";
const char* const HistoryNothingStoredText = "No rates stored for this range";
const char* const HistoryTryAgainText = "Try again";

namespace {

// Sizes at 96 dpi; Metrics scales them.
constexpr int Margin = 8;
constexpr int TopBarHeight = 34;
constexpr int ButtonHeight = 24;
constexpr int ButtonPadding = 10;
constexpr int ChartGap = 10;
constexpr int ScrollBarWidth = 10;
constexpr int PreferredWidth = 680;
constexpr int PreferredChartHeight = 150;
constexpr int MinimumChartHeight = 110;
// Room the window's frame and title bar take around the client area, at most.
constexpr int FrameWidth = 16;
constexpr int FrameHeight = 40;

}  // namespace

Size PreferredClientSize(std::size_t chartCount, const Rect& workArea, double scale)
{
    const Metrics m(scale);
    const int charts = static_cast<int>(std::max<std::size_t>(1, chartCount));
    const int width = m.Px(PreferredWidth);
    const int height = m.Px(TopBarHeight) + charts * (m.Px(PreferredChartHeight) + m.Px(ChartGap)) + m.Px(Margin);
    // Inside the work area with the window's frame; more charts than fit scroll.
    const int roomWidth = workArea.width - m.Px(FrameWidth);
    const int roomHeight = workArea.height - m.Px(FrameHeight);
    return {std::max(std::min(width, roomWidth), m.Px(200)), std::max(std::min(height, roomHeight), m.Px(200))};
}

HistoryLayout LayoutHistory(const RatesHistory& history, const HistoryView& view, Size client,
                            const TextMeasure& measure)
{
    const Metrics m(view.scale);
    HistoryLayout layout;
    layout.client = client;
    layout.scale = m.scale;
    layout.chartsTop = m.Px(TopBarHeight);
    // The top bar stays while the charts scroll under it.
    layout.rects.push_back({{0, 0, client.width, layout.chartsTop}, Background, true});

    const int buttonHeight = m.Px(ButtonHeight);
    const int buttonTop = (layout.chartsTop - buttonHeight) / 2;
    auto addButton = [&](const std::string& caption, int left, bool chosen) {
        const Size text = measure(caption, m.figure);
        const Rect bounds{left, buttonTop, text.width + 2 * m.Px(ButtonPadding), buttonHeight};
        layout.rects.push_back({bounds, chosen ? ButtonChosen : ButtonFace, true});
        layout.rects.push_back({bounds, chosen ? ButtonChosen : FrameColor, false});
        layout.texts.push_back({caption,
                                {bounds.left + m.Px(ButtonPadding), bounds.top + (buttonHeight - text.height) / 2},
                                m.figure,
                                chosen ? White : TextColor});
        return bounds;
    };
    int x = m.Px(Margin);
    for (HistoryRange range : AllRanges) {
        const Rect bounds = addButton(RangeCaption(range), x, range == view.range);
        layout.buttons.push_back({range, bounds});
        x += bounds.width + m.Px(6);
    }
    int right = client.width - m.Px(Margin);
    if (view.offerRetry) {
        const std::string caption = HistoryTryAgainText;
        const int width = measure(caption, m.figure).width + 2 * m.Px(ButtonPadding);
        // Never over the range buttons.
        const int left = std::max(x + m.Px(6), right - width);
        layout.retry = addButton(caption, left, false);
        right = left - m.Px(6);
    }
    if (!view.status.empty()) {
        // Right of the buttons, cut with "..." where the window is too narrow for it.
        const int room = right - (x + m.Px(6));
        std::string status = view.status;
        while (status.size() > 3 && measure(status, m.figure).width > room)
            status = status.substr(0, status.size() - 4) + "...";
        const Size text = measure(status, m.figure);
        layout.texts.push_back({status,
                                {std::max(x + m.Px(6), right - text.width), (layout.chartsTop - text.height) / 2},
                                m.figure,
                                FallColor});
    }
    if (history.columns.empty()) {
        // Currencies chosen but no fixing of theirs stored for the range (a stale history and a
        // failed fetch) is not the same as none chosen.
        layout.texts.push_back({view.currenciesChosen ? HistoryNothingStoredText : HistoryNoCurrenciesText,
                                {m.Px(Margin), layout.chartsTop + m.Px(Margin)},
                                m.figure,
                                AxisText});
        return layout;
    }

    // The range's rows, oldest first, whatever order the dates come in.
    const double firstDay = FirstDayOfRange(view.lastDay, RangeDays(view.range));
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < history.dates.size(); ++i)
        if (history.dates[i] >= firstDay && history.dates[i] < view.lastDay + 1)
            rows.push_back(i);
    std::sort(rows.begin(), rows.end(),
              [&](std::size_t a, std::size_t b) { return history.dates[a] < history.dates[b]; });

    // Each chart gets its share of the height, but never less than its minimum: the charts that do
    // not fit then scroll.
    const int count = static_cast<int>(history.columns.size());
    const int gap = m.Px(ChartGap);
    const int visible = std::max(1, client.height - layout.chartsTop);
    const int chartHeight = std::max(m.Px(MinimumChartHeight), (visible - m.Px(Margin)) / count - gap);
    // From the gap above the first chart to the margin under the last.
    layout.contentHeight = gap / 2 + count * (chartHeight + gap) - gap + m.Px(Margin);
    layout.maxScroll = std::max(0, layout.contentHeight - visible);
    layout.scroll = std::clamp(view.scroll, 0, layout.maxScroll);
    int width = client.width - 2 * m.Px(Margin);
    if (layout.maxScroll > 0) {
        const int bar = m.Px(ScrollBarWidth);
        width -= bar;
        layout.scrollTrack = Rect{client.width - bar, layout.chartsTop, bar, visible};
        const int thumbHeight = std::max(m.Px(20), visible * visible / layout.contentHeight);
        const int thumbTop = layout.chartsTop + (visible - thumbHeight) * layout.scroll / layout.maxScroll;
        layout.scrollThumb = Rect{client.width - bar + 2, thumbTop, std::max(1, bar - 4), thumbHeight};
        layout.rects.push_back({*layout.scrollTrack, ScrollTrack, true});
        layout.rects.push_back({*layout.scrollThumb, ScrollThumb, true});
    }
    int top = layout.chartsTop + gap / 2 - layout.scroll;
    for (const HistoryColumn& column : history.columns) {
        layout.charts.push_back(LayoutCurrencyChart(history, column, rows, firstDay, view.lastDay,
                                                    {m.Px(Margin), top, std::max(40, width), chartHeight}, measure, m));
        top += chartHeight + gap;
    }
    return layout;
}

std::optional<Hover> LookupPointer(const HistoryLayout& layout, Point pointer)
{
    // The top bar covers the charts scrolled under it.
    if (pointer.y < layout.chartsTop)
        return std::nullopt;
    for (std::size_t i = 0; i < layout.charts.size(); ++i) {
        const ChartDrawing& chart = layout.charts[i];
        const Rect& p = chart.plot;
        const int edge = 4 * std::max(1, static_cast<int>(std::lround(layout.scale)));
        if (chart.samples.empty() || pointer.x < p.left - edge || pointer.x >= p.left + p.width + edge ||
            pointer.y < p.top || pointer.y >= p.top + p.height)
            continue;
        // The samples run left to right: the nearest is next to the first one at or right of the pointer.
        const auto right = std::lower_bound(chart.samples.begin(), chart.samples.end(), pointer.x,
                                            [](const ChartSample& s, int x) { return s.at.x < x; });
        std::size_t nearest = static_cast<std::size_t>(right - chart.samples.begin());
        if (nearest == chart.samples.size() ||
            (nearest > 0 && pointer.x - chart.samples[nearest - 1].at.x <= right->at.x - pointer.x))
            --nearest;
        return Hover{i, nearest};
    }
    return std::nullopt;
}

std::optional<HistoryRange> LookupButton(const HistoryLayout& layout, Point click)
{
    for (const RangeButton& button : layout.buttons) {
        const Rect& b = button.bounds;
        if (click.x >= b.left && click.x < b.left + b.width && click.y >= b.top && click.y < b.top + b.height)
            return button.range;
    }
    return std::nullopt;
}

std::optional<int> LookupScrollPage(const HistoryLayout& layout, Point click)
{
    if (!layout.scrollTrack || !layout.scrollThumb)
        return std::nullopt;
    const Rect& t = *layout.scrollTrack;
    if (click.x < t.left || click.x >= t.left + t.width || click.y < t.top || click.y >= t.top + t.height)
        return std::nullopt;
    const Rect& thumb = *layout.scrollThumb;
    if (click.y < thumb.top)
        return -1;
    if (click.y >= thumb.top + thumb.height)
        return 1;
    return 0;
}

bool LookupRetry(const HistoryLayout& layout, Point click)
{
    if (!layout.retry)
        return false;
    const Rect& b = *layout.retry;
    return click.x >= b.left && click.x < b.left + b.width && click.y >= b.top && click.y < b.top + b.height;
}

}  // namespace pelivar
