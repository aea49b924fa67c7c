/*
 * Paints a layout back to front: background, charts, the hover marker, then the top bar and scroll
 * bar. The order matters because the charts are drawn at their scrolled positions without
 * clipping, and the bar's filled rectangle then hides whatever reaches under it. Positions come
 * from the layout; only the hover marker and its box are measured here.
 */
#include "ui/history/HistoryPainting.h"

#include "ui/history/ChartStyle.h"
#include "engine/DateTime.h"
#include "engine/LanguageForms.h"

namespace pelivar {

using namespace chart;

void DrawHistory(const HistoryLayout& layout, const std::optional<Hover>& hover, const TextMeasure& measure,
                 Canvas& canvas)
{
    // Built from the layout's own scale and palette, so the hover box matches the charts beneath
    // it.
    const Metrics m(layout.scale, ChartColors(layout.palette));
    const ChartColors& c = m.colors;
    auto drawRect = [&](const RectItem& item) {
        if (item.filled)
            canvas.FillRect(item.rect, item.color);
        else
            canvas.FrameRect(item.rect, item.color);
    };
    canvas.FillRect({0, 0, layout.client.width, layout.client.height}, c.background);
    for (const ChartDrawing& chart : layout.charts) {
        // Scrolled out of sight: nothing to draw.
        if (chart.bounds.top + chart.bounds.height < layout.chartsTop || chart.bounds.top > layout.client.height)
            continue;
        for (const RectItem& item : chart.rects)
            drawRect(item);
        for (const LineItem& item : chart.lines)
            canvas.DrawPolyline(item.points, item.color, item.width);
        for (const TextItem& item : chart.texts)
            canvas.DrawText(item.text, item.topLeft, item.font, item.color);
    }
    // Both indexes are checked, since a hover found in another layout may point past this one's
    // charts or samples.
    if (hover && hover->chart < layout.charts.size() && hover->sample < layout.charts[hover->chart].samples.size()) {
        const ChartDrawing& chart = layout.charts[hover->chart];
        const ChartSample& sample = chart.samples[hover->sample];
        const Rect& p = chart.plot;
        canvas.DrawPolyline({{sample.at.x, p.top}, {sample.at.x, p.top + p.height - 1}}, c.hoverLine, 1);
        // An odd size, so the square centres on the sample's pixel.
        const int mark = 2 * m.Px(3) + 1;
        canvas.FillRect({sample.at.x - mark / 2, sample.at.y - mark / 2, mark, mark}, c.series);
        const std::string text = DateText(sample.day) + "   " + sample.value;
        const Size size = measure(text, m.figure);
        // The larger of the two tops keeps the box below the top bar when the plot is partly
        // scrolled under it.
        Rect box{sample.at.x + m.Px(10), std::max(p.top, layout.chartsTop) + m.Px(4), size.width + m.Px(10),
                 size.height + m.Px(6)};
        // Flips to the sample's left when it would pass the plot's right edge: at scale 1, with
        // the edge at 600, a sample at 580 and a box 90 wide, 590 + 90 is too far, so left becomes
        // 480.
        if (box.left + box.width > p.left + p.width)
            box.left = sample.at.x - m.Px(10) - box.width;
        canvas.FillRect(box, c.hoverBox);
        canvas.FrameRect(box, c.axisText);
        canvas.DrawText(text, {box.left + m.Px(5), box.top + m.Px(3)}, m.figure, c.hoverText);
    }
    // The top bar and the scroll bar over the charts.
    for (const RectItem& item : layout.rects)
        drawRect(item);
    for (const TextItem& item : layout.texts)
        canvas.DrawText(item.text, item.topLeft, item.font, item.color);
}

}  // namespace pelivar
