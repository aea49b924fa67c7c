#include "ui/history/HistoryLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Translation.h"
#include "ui/history/ChartStyle.h"
#include "ui/history/CurrencyChart.h"

namespace pelivar {

using namespace chart;

const char* HistoryNoCurrenciesText()
{
    return Tr("No currencies chosen: choose them with Options.");
}

const char* HistoryNothingStoredText()
{
    return Tr("No rates stored for this range");
}

const char* HistoryTryAgainText()
{
    return Tr("Try again");
}

const char* HistoryExportText()
{
    return Tr("Export\xe2\x80\xa6");
}

const char* HistoryShortUnitText()
{
    return Tr("In RON");
}

std::string HistoryUnitText(const std::vector<std::string>& multipliedHeaders)
{
    std::string text = Tr("Rates in RON per 1 unit");
    for (const std::string& header : multipliedHeaders)
        text += FormatText(Tr(", per {0}"), {header});
    return text;
}

namespace {

// text, or its start and "..." where it is wider than room.
std::string CutToFit(std::string text, int room, const Font& font, const TextMeasure& measure)
{
    while (text.size() > 3 && measure(text, font).width > room)
        text = text.substr(0, text.size() - 4) + "...";
    return text;
}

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
    const Metrics m(view.scale, ChartColors(view.palette));
    const ChartColors& c = m.colors;
    HistoryLayout layout;
    layout.client = client;
    layout.scale = m.scale;
    layout.palette = view.palette;
    layout.chartsTop = m.Px(TopBarHeight);
    // The top bar stays while the charts scroll under it.
    layout.rects.push_back({{0, 0, client.width, layout.chartsTop}, c.background, true});

    const int buttonHeight = m.Px(ButtonHeight);
    const int buttonTop = (layout.chartsTop - buttonHeight) / 2;
    auto addButton = [&](const std::string& caption, int left, bool chosen) {
        const Size text = measure(caption, m.figure);
        const Rect bounds{left, buttonTop, text.width + 2 * m.Px(ButtonPadding), buttonHeight};
        layout.rects.push_back({bounds, chosen ? c.buttonChosen : c.buttonFace, true});
        layout.rects.push_back({bounds, chosen ? c.buttonChosen : c.frame, false});
        layout.texts.push_back({caption,
                                {bounds.left + m.Px(ButtonPadding), bounds.top + (buttonHeight - text.height) / 2},
                                m.figure,
                                chosen ? c.buttonChosenText : c.buttonText});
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
        const std::string caption = HistoryTryAgainText();
        const int width = measure(caption, m.figure).width + 2 * m.Px(ButtonPadding);
        // Never over the range buttons.
        const int left = std::max(x + m.Px(6), right - width);
        layout.retry = addButton(caption, left, false);
        right = left - m.Px(6);
    }
    // The status at the right, then the charts' unit, said once, between it and the buttons
    // where the status leaves room (what went wrong matters more).
    const int textTop = layout.chartsTop;
    auto addTopBarTexts = [&, x, right](const std::vector<ChartDrawing>& charts) {
        std::optional<TextItem> status;
        int statusLeft = right;
        if (!view.status.empty()) {
            const std::string text = CutToFit(view.status, right - (x + m.Px(6)), m.figure, measure);
            const Size size = measure(text, m.figure);
            statusLeft = std::max(x + m.Px(6), right - size.width);
            status = TextItem{text, {statusLeft, (textTop - size.height) / 2}, m.figure, c.fall};
            layout.status = PlacedText{view.status, {statusLeft, (textTop - size.height) / 2, size.width, size.height}};
        }
        if (!charts.empty()) {
            std::vector<std::string> multiplied;
            for (const ChartDrawing& chart : charts)
                if (!chart.perUnit && chart.header.find(' ') != std::string::npos)  // "100 HUF"
                    multiplied.push_back(chart.header);
            // Whole, or the short form where the window is narrow (the charts name their
            // multipliers: "100 HUF"), or not at all.
            const int room = statusLeft - m.Px(12) - (x + m.Px(6));
            std::optional<TextItem> unitText;
            int unitRight = x;
            for (const std::string& unit : {HistoryUnitText(multiplied), std::string(HistoryShortUnitText())}) {
                const Size size = measure(unit, m.figure);
                if (size.width > room)
                    continue;
                unitText = TextItem{unit, {x + m.Px(6), (textTop - size.height) / 2}, m.figure, c.axisText};
                unitRight = x + m.Px(6) + size.width;
                break;
            }
            // Export, beside the status, in the room the unit and the status leave: they say
            // what is shown, it only acts on it.
            const int exportWidth = measure(HistoryExportText(), m.figure).width + 2 * m.Px(ButtonPadding);
            const int exportLeft = (status ? statusLeft - m.Px(12) : right) - exportWidth;
            if (exportLeft >= unitRight + m.Px(12))
                layout.exportButton = addButton(HistoryExportText(), exportLeft, false);
            if (unitText)
                layout.texts.push_back(*unitText);
        }
        if (status)
            layout.texts.push_back(*status);
    };
    if (history.columns.empty()) {
        // Currencies chosen but no fixing of theirs stored for the range (a stale history and a
        // failed fetch) is not the same as none chosen.
        layout.texts.push_back({view.currenciesChosen ? HistoryNothingStoredText() : HistoryNoCurrenciesText(),
                                {m.Px(Margin), layout.chartsTop + m.Px(Margin)},
                                m.figure,
                                c.axisText});
        const std::string& note = layout.texts.back().text;
        layout.note = PlacedText{note,
                                 {m.Px(Margin), layout.chartsTop + m.Px(Margin), measure(note, m.figure).width,
                                  measure(note, m.figure).height}};
        addTopBarTexts({});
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
        layout.rects.push_back({*layout.scrollTrack, c.scrollTrack, true});
        layout.rects.push_back({*layout.scrollThumb, c.scrollThumb, true});
    }
    // Laid out twice: the second time every plot starts at the edge of the widest value labels,
    // so that the charts share one time axis.
    int plotLeft = 0;
    for (int pass = 0; pass < 2; ++pass) {
        layout.charts.clear();
        int top = layout.chartsTop + gap / 2 - layout.scroll;
        for (const HistoryColumn& column : history.columns) {
            layout.charts.push_back(LayoutCurrencyChart(history, column, rows, firstDay, view.lastDay,
                                                        {m.Px(Margin), top, std::max(40, width), chartHeight}, plotLeft,
                                                        measure, m));
            top += chartHeight + gap;
        }
        for (const ChartDrawing& chart : layout.charts)
            plotLeft = std::max(plotLeft, chart.plot.left);
    }
    addTopBarTexts(layout.charts);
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
        if (chart.samples.empty() || !Contains({p.left - edge, p.top, p.width + 2 * edge, p.height}, pointer))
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
        if (Contains(button.bounds, click))
            return button.range;
    }
    return std::nullopt;
}

std::optional<int> LookupScrollPage(const HistoryLayout& layout, Point click)
{
    if (!layout.scrollTrack || !layout.scrollThumb)
        return std::nullopt;
    if (!Contains(*layout.scrollTrack, click))
        return std::nullopt;
    const Rect& thumb = *layout.scrollThumb;
    if (click.y < thumb.top)
        return -1;
    if (click.y >= thumb.top + thumb.height)
        return 1;
    return 0;
}

bool LookupExport(const HistoryLayout& layout, Point click)
{
    return layout.exportButton && Contains(*layout.exportButton, click);
}

bool LookupRetry(const HistoryLayout& layout, Point click)
{
    if (!layout.retry)
        return false;
    return Contains(*layout.retry, click);
}

}  // namespace pelivar
