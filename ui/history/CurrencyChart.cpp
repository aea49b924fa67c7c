#include "ui/history/CurrencyChart.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/DateTime.h"
#include "engine/LanguageForms.h"
#include "engine/Translation.h"
#include "engine/NumberText.h"

namespace pelivar {

using namespace chart;

const char* ChartNothingStoredText()
{
    return Tr("No rates stored for this period");
}

std::string ChartOneFixingText(const std::string& isoDate)
{
    return FormatText(Tr("Only the fixing of {0} is stored for this period"), {isoDate});
}

namespace {

// Value labels on a chart, at most.
constexpr int MaxValueTicks = 4;
// A stretch of more weekdays than this without a fixing is a gap in the data, not holidays: the
// bank's longest run of weekday holidays is two days (1 and 2 January, 6 and 7 January).
constexpr int MaxMissingWeekdays = 3;
// More than any rate has: a value written with hundreds of them is not printed with them all.
constexpr int MaxDecimals = 12;

// Weekdays strictly between two days (day 0, 1899-12-30, was a Saturday).
int WeekdaysBetween(double earlier, double later)
{
    int weekdays = 0;
    for (long day = static_cast<long>(earlier) + 1; day < static_cast<long>(later); ++day)
        if (((day % 7) + 7) % 7 >= 2)
            ++weekdays;
    return weekdays;
}

// Digits after the decimal point of a published value ("4.9750" -> 4).
int DecimalsOf(const std::string& text)
{
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The next coarser step of the 1-2-5 series (2 after 1, 5 after 2, 10 after 5).
double NextRoundStep(double step)
{
    double power = 1;  // the power of ten at or below the step (no pow: see AxisTicks)
    while (power * 10 <= step * (1 + 1e-9))
        power *= 10;
    while (power > step * (1 + 1e-9))
        power /= 10;
    const double leading = step / power;
    return step * (leading > 1.5 && leading < 3 ? 2.5 : 2);
}

// A change with its sign, in the user's language ("+0.0012", "+0,0012").
std::string SignedNumber(double value, int decimals)
{
    const std::string text = FormatNumber(value, decimals);
    return RateText(text[0] == '-' ? text : "+" + text);
}

// A change said with its sign and an arrow, so that it never rests on its colour alone.
std::string ArrowedChange(double change, const std::string& signedText)
{
    return change > 0 ? "\u25B2 " + signedText : change < 0 ? "\u25BC " + signedText : signedText;
}

// A change in words: "up 0.0012 (0.02 %)", "down 0.0012", "unchanged".
std::string ChangeInWords(double change, int decimals, std::optional<double> percent)
{
    if (change == 0)
        return Tr("unchanged");
    const std::string size = RateText(FormatNumber(std::fabs(change), decimals));
    if (!percent)
        return FormatText(change > 0 ? Tr("up {0}") : Tr("down {0}"), {size});
    const std::string part = RateText(FormatNumber(std::fabs(*percent), 2));
    return FormatText(change > 0 ? Tr("up {0} ({1} %)") : Tr("down {0} ({1} %)"), {size, part});
}

// One currency's fixings inside the range, oldest first, with what the figures need.
// A run's line as its pixel columns show it: of the points falling into one column it keeps the
// first, the highest and the lowest (in the order the days reach them) and the last, so that a
// five-year line 680 pixels wide costs a few points a column rather than every fixing, and no
// peak is lost.
class ColumnPoints {
public:
    explicit ColumnPoints(std::vector<Point>& points) : m_points(points) {}

    void Add(Point at)
    {
        if (m_count > 0 && at.x != m_first.x)
            Flush();
        if (m_count == 0) {
            m_first = m_top = m_bottom = at;
            m_topAt = m_bottomAt = 0;
        } else if (at.y < m_top.y) {
            m_top = at;
            m_topAt = m_count;
        } else if (at.y > m_bottom.y) {
            m_bottom = at;
            m_bottomAt = m_count;
        }
        m_last = at;
        ++m_count;
    }

    // Ends the column open, at the end of a run.
    void Flush()
    {
        if (m_count == 0)
            return;
        Put(m_first);
        Put(m_topAt <= m_bottomAt ? m_top : m_bottom);
        Put(m_topAt <= m_bottomAt ? m_bottom : m_top);
        Put(m_last);
        m_count = 0;
    }

private:
    void Put(Point at)
    {
        if (m_points.empty() || m_points.back().x != at.x || m_points.back().y != at.y)
            m_points.push_back(at);
    }

    std::vector<Point>& m_points;
    std::size_t m_count = 0;
    Point m_first, m_top, m_bottom, m_last;
    std::size_t m_topAt = 0, m_bottomAt = 0;
};

struct Series {
    std::vector<std::size_t> rows;   // every row of the range, oldest first
    std::vector<std::size_t> rated;  // the rows with a rate the chart can draw
    std::size_t leftOut = 0;         // rates it cannot scale
    bool perUnit = false;
    int multiplier = 1;  // the range's one multiplier when not per unit
    int decimals = 0;
};

double PlottedValue(const HistoryCell& cell, bool perUnit)
{
    return perUnit && cell.multiplier != 0 ? cell.value / cell.multiplier : cell.value;
}

// A value as the chart writes it, in the user's language: the published text when the range has
// one multiplier.
std::string PlottedText(const HistoryCell& cell, const Series& series)
{
    return RateText(series.perUnit ? FormatNumber(PlottedValue(cell, true), series.decimals) : cell.text);
}

class ChartBuilder {
public:
    ChartBuilder(const RatesHistory& history, const HistoryColumn& column, const std::vector<std::size_t>& rows,
                 double firstDay, double lastDay, const TextMeasure& measure, const Metrics& metrics)
        : m_history(history),
          m_column(column),
          m_firstDay(firstDay),
          m_lastDay(lastDay),
          m_measure(measure),
          m_m(metrics)
    {
        m_series.rows = rows;
        for (std::size_t row : rows)
            m_newestDay = std::max(m_newestDay, history.dates[row]);
        int smallest = 0;
        int largest = 0;
        for (std::size_t row : rows) {
            const std::optional<HistoryCell>& cell = column.cells[row];
            if (!cell)
                continue;
            smallest = smallest == 0 ? cell->multiplier : std::min(smallest, cell->multiplier);
            largest = std::max(largest, cell->multiplier);
        }
        m_series.perUnit = smallest != largest;
        m_series.multiplier = largest == 0 ? column.multiplier : largest;
        for (std::size_t row : rows) {
            const std::optional<HistoryCell>& cell = column.cells[row];
            if (!cell)
                continue;
            if (!Drawn(row)) {
                ++m_series.leftOut;
                continue;
            }
            m_series.rated.push_back(row);
            m_series.decimals = std::max(m_series.decimals, std::min(MaxDecimals, DecimalsOf(cell->text)));
        }
        if (m_series.perUnit)
            m_series.decimals = std::min(8, m_series.decimals + static_cast<int>(std::log10(largest)));
    }

    ChartDrawing Build(const Rect& bounds, int plotLeft)
    {
        ChartDrawing chart;
        chart.bounds = bounds;
        chart.perUnit = m_series.perUnit;
        chart.header = RateLabel(m_column.currency, m_series.perUnit ? 1 : m_series.multiplier);
        int top = bounds.top;
        AddFigures(chart, top);
        // Room for the top tick's label, which stands half a line above the plot.
        top += m_measure("Ag", m_m.title).height + m_measure("Ag", m_m.axis).height / 2 + m_m.Px(4);
        std::vector<std::string> notes;
        if (m_series.perUnit)
            notes.push_back(MultiplierNote());
        if (m_series.leftOut > 0)
            notes.push_back(std::to_string(m_series.leftOut) + (m_series.leftOut == 1 ? " rate" : " rates") +
                            " left out: too large or too small to draw");
        for (const std::string& note : notes) {
            chart.texts.push_back({note, {bounds.left, top}, m_m.axis, m_m.colors.axisText});
            top += m_measure("Ag", m_m.axis).height + m_m.Px(2);
        }
        const int axisHeight = m_measure("Ag", m_m.axis).height + m_m.Px(4);
        AddScale(chart, top, bounds.top + bounds.height - axisHeight, plotLeft);
        AddLine(chart);
        return chart;
    }

private:
    const HistoryCell& Cell(std::size_t row) const { return *m_column.cells[row]; }
    // A rate on this row that the chart can place on its scale.
    bool Drawn(std::size_t row) const
    {
        const std::optional<HistoryCell>& cell = m_column.cells[row];
        return cell && IsScalable(cell->value) && IsScalable(PlottedValue(*cell, m_series.perUnit));
    }
    double Value(std::size_t row) const { return PlottedValue(Cell(row), m_series.perUnit); }

    // The code, the newest value, the change against the fixing before it; the range's lowest
    // and highest at the right.
    void AddFigures(ChartDrawing& chart, int top)
    {
        int x = chart.bounds.left;
        auto add = [&](const std::string& text, const Font& font, Color color) {
            chart.texts.push_back({text, {x, top + (font.bold ? 0 : 1)}, font, color});
            x += m_measure(text, font).width + m_m.Px(12);
        };
        add(chart.header, m_m.title, m_m.colors.text);
        if (m_series.rated.empty()) {
            chart.figures = ChartNothingStoredText();
            return;
        }
        const std::size_t newest = m_series.rated.back();
        add(PlottedText(Cell(newest), m_series), m_m.title, m_m.colors.text);
        chart.figures = FormatText(Tr("{0} on {1}"), {RateText(PlottedText(Cell(newest), m_series)),
                                                      DayText(WholeDay(m_history.dates[newest]))});
        if (const std::optional<std::size_t> previous = PreviousFixing(newest)) {
            // Compared per unit when the multiplier changed between the two.
            const HistoryCell& was = Cell(*previous);
            const HistoryCell& now = Cell(newest);
            const double scale = m_series.perUnit ? 1.0 / now.multiplier : 1.0;
            const double before = was.value / was.multiplier * now.multiplier * scale;
            const double change = now.value * scale - before;
            std::string text = SignedNumber(change, m_series.decimals);
            if (before != 0)
                text += " (" + SignedNumber(change / before * 100, 2) + "%)";
            text = ArrowedChange(change, text);
            add(text, m_m.figure, change > 0 ? m_m.colors.rise : change < 0 ? m_m.colors.fall : m_m.colors.axisText);
            chart.figures = FormatText(
                Tr("{0}, {1}"),
                {chart.figures, ChangeInWords(change, m_series.decimals,
                                              before != 0 ? std::optional(change / before * 100) : std::nullopt)});
        }
        // A currency the bank no longer fixes must not pass for current.
        if (m_history.dates[newest] < m_newestDay)
            add(FormatText(Tr("last fixing {0}"), {DateText(m_history.dates[newest])}), m_m.figure,
                m_m.colors.axisText);
        // One fixing has no lowest and highest.
        if (m_series.rated.size() < 2)
            return;
        std::size_t lowest = m_series.rated.front();
        std::size_t highest = lowest;
        for (std::size_t row : m_series.rated) {
            if (Value(row) < Value(lowest))
                lowest = row;
            if (Value(row) > Value(highest))
                highest = row;
        }
        const std::string range = FormatText(
            Tr("low {0}   high {1}"), {PlottedText(Cell(lowest), m_series), PlottedText(Cell(highest), m_series)});
        chart.figures =
            FormatText(Tr("{0}; low {1}, high {2}"), {chart.figures, RateText(PlottedText(Cell(lowest), m_series)),
                                                      RateText(PlottedText(Cell(highest), m_series))});
        const int width = m_measure(range, m_m.figure).width;
        chart.texts.push_back({range,
                               {std::max(x, chart.bounds.left + chart.bounds.width - width), top + 1},
                               m_m.figure,
                               m_m.colors.axisText});
    }

    // The newest fixing before a row's day that has a rate, also from before the range.
    std::optional<std::size_t> PreviousFixing(std::size_t row) const
    {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < m_history.dates.size(); ++i) {
            if (m_history.dates[i] >= m_history.dates[row] || !Drawn(i))
                continue;
            if (!best || m_history.dates[i] > m_history.dates[*best])
                best = i;
        }
        return best;
    }

    std::string MultiplierNote() const
    {
        std::string changes;
        for (std::size_t i = 1; i < m_series.rated.size(); ++i) {
            const HistoryCell& was = Cell(m_series.rated[i - 1]);
            const HistoryCell& now = Cell(m_series.rated[i]);
            if (was.multiplier == now.multiplier)
                continue;
            changes += (changes.empty() ? "" : ", ") +
                       FormatText(Tr("from {0} to {1} on {2}"),
                                  {std::to_string(was.multiplier), std::to_string(now.multiplier),
                                   DateText(m_history.dates[m_series.rated[i]])});
        }
        return FormatText(Tr("per 1 {0}: the multiplier changed {1}"), {m_column.currency, changes});
    }

    // The values at the plot's bottom and top: the range's lowest and highest with a little room,
    // so that the line fills the plot (a rate far from zero is never drawn from zero).
    void FitSpan(ChartDrawing& chart) const
    {
        if (m_series.rated.empty())
            return;
        double low = Value(m_series.rated.front());
        double high = low;
        for (std::size_t row : m_series.rated) {
            low = std::min(low, Value(row));
            high = std::max(high, Value(row));
        }
        const double size = std::max(std::fabs(low), std::fabs(high));
        // Flat rates: a span of a hundredth of their size, the line in its middle.
        const double room = high - low <= size * 1e-9 ? (size == 0 ? 1 : size / 100) : (high - low) / 10;
        chart.low = low - room;
        chart.high = high + room;
        // No rate is below zero: the room under the lowest stops there.
        if (low >= 0)
            chart.low = std::max(0.0, chart.low);
    }

    // One round value inside a short plot is no scale to read by: the span grows to the nearer
    // round value beside it, with the coarsest step needed to keep the two labels apart.
    static void WidenToTwoTicks(ChartDrawing& chart, int plotHeight, int spacing)
    {
        double step = chart.scale.step;
        for (int i = 0; i < 6; ++i, step = NextRoundStep(step)) {
            const double inside = std::ceil(chart.low / step - 1e-9) * step;
            const bool below = inside - chart.low < chart.high - inside;
            const double other = below ? inside + step : inside - step;
            if (!below && other < 0 && chart.low >= 0)
                continue;
            const double low = std::min(chart.low, std::min(inside, other));
            const double high = std::max(chart.high, std::max(inside, other));
            if (step / (high - low) * (plotHeight - 1) < spacing + 1)
                continue;
            chart.low = low;
            chart.high = high;
            chart.scale.step = step;
            chart.scale.values = {std::min(inside, other), std::max(inside, other)};
            chart.scale.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
            return;
        }
    }

    void AddScale(ChartDrawing& chart, int plotTop, int plotBottom, int plotLeft)
    {
        FitSpan(chart);
        // Value labels at least two lines of text apart: at most as many steps as fit.
        const int axisLine = m_measure("Ag", m_m.axis).height;
        const int plotHeight = std::max(10, plotBottom - plotTop);
        const int spacing = 2 * std::max(1, axisLine);
        chart.scale = TicksWithin(chart.low, chart.high, std::clamp(plotHeight / spacing, 1, MaxValueTicks));
        if (chart.scale.values.size() == 1 && chart.high > chart.low)
            WidenToTwoTicks(chart, plotHeight, spacing);
        int gutter = 0;
        std::vector<std::string> labels;
        for (double tick : chart.scale.values) {
            labels.push_back(RateText(FormatNumber(tick, chart.scale.decimals)));
            gutter = std::max(gutter, m_measure(labels.back(), m_m.axis).width);
        }
        gutter += m_m.Px(8);
        const Rect& b = chart.bounds;
        // The stacked charts' plots start at one edge, the widest labels' of them all.
        const int left = std::max(b.left + gutter, plotLeft);
        chart.plot = {left, plotTop, std::max(10, b.left + b.width - left), plotHeight};
        const Rect& p = chart.plot;
        chart.rects.push_back({p, m_m.colors.background, true});

        const bool drawn = m_series.rated.size() > 1;
        if (drawn) {
            // Where the ticks still come too close (a very low chart), only every so many is labelled.
            const int tickGap = chart.scale.values.size() > 1
                                    ? std::abs(YOf(chart, chart.scale.values[0]) - YOf(chart, chart.scale.values[1]))
                                    : plotHeight;
            std::size_t labelEvery = 1;
            while (labelEvery < chart.scale.values.size() && static_cast<int>(labelEvery) * tickGap < spacing)
                ++labelEvery;
            for (std::size_t i = 0; i < chart.scale.values.size(); ++i) {
                const int y = YOf(chart, chart.scale.values[i]);
                // A grid line on the frame would be drawn over it, lighter: the frame stays.
                if (y > p.top && y < p.top + p.height - 1)
                    chart.lines.push_back({{{p.left, y}, {p.left + p.width - 1, y}}, m_m.colors.grid, 1});
                // Counted from the top tick, which always has its label.
                if ((chart.scale.values.size() - 1 - i) % labelEvery != 0)
                    continue;
                const int width = m_measure(labels[i], m_m.axis).width;
                chart.texts.push_back(
                    {labels[i], {p.left - m_m.Px(6) - width, y - axisLine / 2}, m_m.axis, m_m.colors.axisText});
            }
        }
        const int dateLabelWidth = m_measure("00 Mmm 0000", m_m.axis).width + m_m.Px(16);
        for (const DateTick& tick : DateTicks(m_firstDay, m_lastDay, p.width / std::max(1, dateLabelWidth))) {
            const int x = XOf(chart, tick.day);
            if (x > p.left && x < p.left + p.width - 1)
                chart.lines.push_back({{{x, p.top}, {x, p.top + p.height - 1}}, m_m.colors.grid, 1});
            const int width = m_measure(tick.label, m_m.axis).width;
            // Kept right of the value labels and inside the chart.
            const int labelLeft = std::clamp(x - width / 2, p.left, std::max(p.left, b.left + b.width - width));
            chart.texts.push_back(
                {tick.label, {labelLeft, p.top + p.height + m_m.Px(3)}, m_m.axis, m_m.colors.axisText});
        }
        chart.rects.push_back({p, m_m.colors.frame, false});
        if (!drawn) {
            // Nothing to draw a line through: the chart says what is stored instead of one dot.
            const std::string none = m_series.rated.empty()
                                         ? std::string(ChartNothingStoredText())
                                         : ChartOneFixingText(DateText(m_history.dates[m_series.rated.front()]));
            const Size size = m_measure(none, m_m.figure);
            chart.texts.push_back(
                {none,
                 {p.left + std::max(0, (p.width - size.width) / 2), p.top + (p.height - size.height) / 2},
                 m_m.figure,
                 m_m.colors.axisText});
        }
    }

    int XOf(const ChartDrawing& chart, double day) const
    {
        const double span = std::max(1.0, m_lastDay - m_firstDay);
        return chart.plot.left + Round((day - m_firstDay) / span * (chart.plot.width - 1));
    }

    static int YOf(const ChartDrawing& chart, double value)
    {
        const double fraction = chart.high > chart.low ? (chart.high - value) / (chart.high - chart.low) : 0.5;
        return chart.plot.top + Round(fraction * (chart.plot.height - 1));
    }

    // One line per run of rated days; a day without a rate ends a run, and so does a stretch of
    // weekdays without any fixing (a year missing from the store), which a line would pass off
    // as flat rates.
    void AddLine(ChartDrawing& chart)
    {
        if (m_series.rated.size() < 2)
            return;
        LineItem run{{}, m_m.colors.series, m_m.Px(2)};
        ColumnPoints columns(run.points);
        const int dot = 2 * m_m.Px(2) + 1;
        auto endRun = [&] {
            columns.Flush();
            // A lone fixing between gaps gets a dot, or it would not be seen.
            if (run.points.size() == 1)
                chart.rects.push_back(
                    {{run.points[0].x - dot / 2, run.points[0].y - dot / 2, dot, dot}, m_m.colors.series, true});
            else if (!run.points.empty())
                chart.lines.push_back(run);
            run.points.clear();
        };
        std::optional<double> previousDay;
        for (std::size_t row : m_series.rows) {
            if (!Drawn(row)) {
                endRun();
                continue;
            }
            if (previousDay && WeekdaysBetween(*previousDay, m_history.dates[row]) > MaxMissingWeekdays)
                endRun();
            previousDay = m_history.dates[row];
            const Point at{XOf(chart, m_history.dates[row]), YOf(chart, Value(row))};
            chart.samples.push_back({at, m_history.dates[row], PlottedText(Cell(row), m_series)});
            columns.Add(at);
        }
        endRun();
    }

    const RatesHistory& m_history;
    const HistoryColumn& m_column;
    double m_firstDay;
    double m_lastDay;
    const TextMeasure& m_measure;
    const Metrics& m_m;
    Series m_series;
    double m_newestDay = 0;  // the range's newest fixing day, of any currency
};

}  // namespace

ChartDrawing LayoutCurrencyChart(const RatesHistory& history, const HistoryColumn& column,
                                 const std::vector<std::size_t>& rows, double firstDay, double lastDay,
                                 const Rect& bounds, int plotLeft, const TextMeasure& measure, const Metrics& metrics)
{
    return ChartBuilder(history, column, rows, firstDay, lastDay, measure, metrics).Build(bounds, plotLeft);
}

}  // namespace pelivar
