/*
 * Turns stored rates into the drawing of the History window and finds what lies under the pointer.
 * LayoutHistory picks and sorts the rows of the chosen range, then has a ChartBuilder for each
 * currency work out rectangles, lines, texts and sample points. DrawHistory, LookupPointer and
 * LookupButton work from the finished HistoryLayout and need no rates. Text sizes come through the
 * TextMeasure passed in. Within a chart the scale and the plot area must be set before a point is
 * placed, because XOf and YOf read them.
 */
#include "ChartLayout.h"

#include <algorithm>
#include <cmath>

#include "DateTime.h"
#include "FixedDecimal.h"

namespace pelivar {

namespace {

constexpr Color Background{255, 255, 255};
constexpr Color FrameColor{190, 190, 190};
constexpr Color GridColor{232, 232, 232};
constexpr Color AxisText{96, 96, 96};
constexpr Color TextColor{0, 0, 0};
constexpr Color SeriesColor{0, 90, 170};
constexpr Color RiseColor{0, 128, 0};
constexpr Color FallColor{176, 0, 0};
constexpr Color ButtonFace{236, 236, 236};
constexpr Color ButtonChosen{0, 90, 170};
constexpr Color White{255, 255, 255};
constexpr Color HoverLine{150, 150, 150};
constexpr Color HoverBox{255, 255, 225};

const Font TitleFont{"Arial", 14, true, false};
const Font FigureFont{"Arial", 13, false, false};
const Font AxisFont{"Arial", 11, false, false};

constexpr int Margin = 8;
constexpr int TopBarHeight = 34;
constexpr int ButtonHeight = 24;
constexpr int ButtonPadding = 10;
constexpr int ChartGap = 10;
constexpr int PreferredWidth = 680;
constexpr int PreferredChartHeight = 150;
constexpr int MinimumChartHeight = 90;
constexpr int MaximumPreferredHeight = 760;
constexpr int MaxValueTicks = 4;
// More than any rate has: a value written with hundreds of them is not printed with them all.
constexpr int MaxDecimals = 12;

const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// Digits after the decimal point of a published value ("4.9750" -> 4).
int DecimalsOf(const std::string& text)
{
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// 10^exponent, exact up to 10^22 and correctly rounded down to 10^-22, as std::pow gives it
// (which would bring the C library's pow into the Windows program).
double PowerOfTen(int exponent)
{
    // A negative exponent is multiplied up first and divided once at the end, so it is rounded
    // once and not at each step.
    double power = 1;
    for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i)
        power *= 10;
    return exponent < 0 ? 1 / power : power;
}

// At least `width` digits, zeros in front.
std::string ZeroPadded(int value, std::size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// The sign is read from the rounded text: -0.00001 with four decimals is "0.0000" there and comes
// out as "+0.0000".
std::string SignedNumber(double value, int decimals)
{
    const std::string text = FormatNumber(value, decimals);
    return text[0] == '-' ? text : "+" + text;
}

// A date tick on the time axis: where, and what it says.
struct DateTick {
    double day;
    std::string label;
};

// Ticks on round dates (every day, week or fortnight; every month, quarter or half year; every
// year), the finest whose labels fit side by side.
std::vector<DateTick> DateTicks(double firstDay, double lastDay, int plotWidth, const TextMeasure& measure)
{
    struct Step {
        int days;    // 0 when counted in months
        int months;  // 0 when counted in days
    };
    const Step steps[] = {{1, 0}, {2, 0}, {7, 0}, {14, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 6}, {0, 12}, {0, 24}};
    // A sample as long as a full date, plus 16 pixels, stands for the room one label takes; the
    // real labels are shorter.
    const int labelWidth = measure("00 Mmm 0000", AxisFont).width + 16;
    // With a plot of 620 pixels and 80 per label, 7 fit. One month spans 29 days: steps of 1 and 2
    // days give too many ticks, and 7 days give about 4, so weeks are chosen. Five years, 1825
    // days, get down to 7 only with steps of 12 months.
    const int fitting = std::max(2, plotWidth / std::max(1, labelWidth));
    for (const Step& step : steps) {
        std::vector<DateTick> ticks;
        if (step.days > 0) {
            if ((lastDay - firstDay) / step.days > fitting)
                continue;
            // Day 0 (1899-12-30) was a Saturday: weeks start on the Mondays, day 2 modulo 7.
            const long first = static_cast<long>(firstDay);
            for (long day = first; day <= lastDay; ++day) {
                const bool weekly = step.days >= 7;
                // Weeks and fortnights are counted from a fixed Monday, so their ticks stay on the
                // same dates as the range moves on. Steps of one or two days are counted from the
                // range's first day.
                if (weekly ? ((day - 2) % step.days != 0) : ((day - first) % step.days != 0))
                    continue;
                const CalendarDate date = DecodeDate(static_cast<double>(day));
                ticks.push_back({static_cast<double>(day),
                                 std::to_string(date.day) + " " + MonthNames[date.month - 1]});
            }
        } else {
            // 30.4 days is about the mean length of a month; the estimate only decides whether the
            // step is coarse enough.
            if ((lastDay - firstDay) / (30.4 * step.months) > fitting)
                continue;
            const CalendarDate start = DecodeDate(firstDay);
            int year = start.year;
            int month = start.month;
            for (;;) {
                const double day = EncodeDate(year, month, 1);
                if (day > lastDay)
                    break;
                // Months numbered from year 0 keep the steps on calendar boundaries: a step of 3
                // falls on January, April, July and October, one of 24 on January of even years.
                const int monthIndex = year * 12 + month - 1;
                // The walk starts on the first of the month that holds firstDay, which mostly lies
                // before the range and is then skipped.
                if (day >= firstDay && monthIndex % step.months == 0) {
                    std::string label = step.months >= 12 ? std::to_string(year)
                                                          : std::string(MonthNames[month - 1]) + " " +
                                                                std::to_string(year);
                    ticks.push_back({day, label});
                }
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
        return ticks;
    }
    // Even the coarsest step is too dense, as for five years on a plot with room for two labels:
    // the axis then has no date ticks.
    return {};
}

// One currency's fixings inside the range, oldest first, with what the figures need.
struct Series {
    std::vector<std::size_t> rows;  // every row of the range, oldest first
    std::vector<std::size_t> rated;  // the rows with a rate the chart can draw
    std::size_t leftOut = 0;         // rates it cannot scale
    // Set when the range mixes multipliers; each value is then divided by its own, so that they
    // share one scale.
    bool perUnit = false;
    int multiplier = 1;  // the range's one multiplier when not per unit
    // The most decimals among the drawn rates, capped, with more for per-unit values.
    int decimals = 0;
};

// A rate of 1.3410 for 100 units becomes 0.013410 per unit. A multiplier of zero leaves the value
// undivided.
double PlottedValue(const HistoryCell& cell, bool perUnit)
{
    return perUnit && cell.multiplier != 0 ? cell.value / cell.multiplier : cell.value;
}

// Without conversion the published text is shown as it came, trailing zeros included.
std::string PlottedText(const HistoryCell& cell, const Series& series)
{
    return series.perUnit ? FormatNumber(PlottedValue(cell, true), series.decimals) : cell.text;
}

// Builds the drawing of one currency. The constructor settles the series, and Build and its
// helpers only read it. History, column, view and measure are held by reference and must outlive
// the builder.
class ChartBuilder {
public:
    // Two passes over the rows: the first settles whether values are per unit, the second asks
    // Drawn, which depends on that answer. Merging them would judge early rows by the wrong value.
    ChartBuilder(const RatesHistory& history, const HistoryColumn& column, const std::vector<std::size_t>& rows,
                 const HistoryView& view, const TextMeasure& measure)
        : m_history(history), m_column(column), m_view(view), m_measure(measure)
    {
        m_series.rows = rows;
        int smallest = 0;
        int largest = 0;
        for (std::size_t row : rows) {
            const std::optional<HistoryCell>& cell = column.cells[row];
            if (!cell)
                continue;
            // Zero stands for "none seen yet"; taken as a real minimum it would make the
            // multipliers look mixed.
            smallest = smallest == 0 ? cell->multiplier : std::min(smallest, cell->multiplier);
            largest = std::max(largest, cell->multiplier);
        }
        m_series.perUnit = smallest != largest;
        // A range without a single rate falls back on the column's own multiplier.
        m_series.multiplier = largest == 0 ? column.multiplier : largest;
        for (std::size_t row : rows) {
            const std::optional<HistoryCell>& cell = column.cells[row];
            if (!cell)
                continue;
            if (!Drawn(row)) {
                // Only rates that are there but cannot be scaled are counted; a day without a rate
                // is a plain gap.
                ++m_series.leftOut;
                continue;
            }
            m_series.rated.push_back(row);
            m_series.decimals = std::max(m_series.decimals, std::min(MaxDecimals, DecimalsOf(cell->text)));
        }
        // Dividing moves the digits right, so the places of the largest multiplier are added: four
        // decimals and a multiplier of 100 give six. Eight is the limit.
        if (m_series.perUnit)
            m_series.decimals = std::min(8, m_series.decimals + static_cast<int>(std::log10(largest)));
    }

    // Works from the top down: figures, then notes, then the plot in the height that remains.
    // AddScale must run before AddLine, which places its points by the scale and plot set there.
    ChartDrawing Build(const Rect& bounds)
    {
        ChartDrawing chart;
        chart.bounds = bounds;
        chart.perUnit = m_series.perUnit;
        // Gives "100 HUF" when the whole range is quoted for 100 units, and plain "HUF" when
        // values are per unit or the multiplier is 1.
        chart.header = m_series.perUnit || m_series.multiplier == 1
                           ? m_column.currency
                           : std::to_string(m_series.multiplier) + " " + m_column.currency;
        int top = bounds.top;
        AddFigures(chart, top);
        // Room for the top tick's label, which stands half a line above the plot.
        top += m_measure("Ag", TitleFont).height + m_measure("Ag", AxisFont).height / 2 + 4;
        std::vector<std::string> notes;
        if (m_series.perUnit)
            notes.push_back(MultiplierNote());
        if (m_series.leftOut > 0)
            notes.push_back(std::to_string(m_series.leftOut) + (m_series.leftOut == 1 ? " rate" : " rates") +
                            " left out: too large or too small to draw");
        for (const std::string& note : notes) {
            chart.texts.push_back({note, {bounds.left, top}, AxisFont, AxisText});
            // Each note pushes the plot's top down; the chart's own bounds stay as they are, so
            // the plot gets lower.
            top += m_measure("Ag", AxisFont).height + 2;
        }
        // Kept free below the plot for the date labels, which start 3 pixels under it.
        const int axisHeight = m_measure("Ag", AxisFont).height + 4;
        AddScale(chart, top, bounds.top + bounds.height - axisHeight);
        AddLine(chart);
        return chart;
    }

private:
    // Reads the cell without a check, so it is for rows that Drawn has accepted.
    const HistoryCell& Cell(std::size_t row) const { return *m_column.cells[row]; }
    // A rate on this row that the chart can place on its scale.
    bool Drawn(std::size_t row) const
    {
        const std::optional<HistoryCell>& cell = m_column.cells[row];
        // Both forms are tested, because dividing by the multiplier can push a small rate below
        // what the scale takes.
        return cell && IsScalable(cell->value) && IsScalable(PlottedValue(*cell, m_series.perUnit));
    }
    double Value(std::size_t row) const { return PlottedValue(Cell(row), m_series.perUnit); }

    // The code, the newest value, the change against the fixing before it; the range's lowest
    // and highest at the right.
    void AddFigures(ChartDrawing& chart, int top)
    {
        int x = chart.bounds.left;
        // Writes one figure and moves x past it, 12 pixels clear of the next. Regular text is set
        // a pixel lower to sit level with the larger bold text.
        auto add = [&](const std::string& text, const Font& font, Color color) {
            chart.texts.push_back({text, {x, top + (font.bold ? 0 : 1)}, font, color});
            x += m_measure(text, font).width + 12;
        };
        add(chart.header, TitleFont, TextColor);
        // Leaves just the header; front and back below need at least one rate.
        if (m_series.rated.empty())
            return;
        const std::size_t newest = m_series.rated.back();
        add(PlottedText(Cell(newest), m_series), TitleFont, TextColor);
        if (const std::optional<std::size_t> previous = PreviousFixing(newest)) {
            // Compared per unit when the multiplier changed between the two.
            const HistoryCell& was = Cell(*previous);
            const HistoryCell& now = Cell(newest);
            const double scale = m_series.perUnit ? 1.0 / now.multiplier : 1.0;
            // Brings the earlier rate to the newer one's multiplier. The earlier fixing may lie
            // before the range, so this matters even when the series is not per unit: 0.01342 for
            // 1 against 1.3410 for 100 gives 1.342 before and a change of -0.0010.
            const double before = was.value / was.multiplier * now.multiplier * scale;
            const double change = now.value * scale - before;
            std::string text = SignedNumber(change, m_series.decimals);
            // No percentage can be given against a rate of zero.
            if (before != 0)
                text += " (" + SignedNumber(change / before * 100, 2) + "%)";
            add(text, FigureFont, change > 0 ? RiseColor : change < 0 ? FallColor : AxisText);
        }
        std::size_t lowest = m_series.rated.front();
        std::size_t highest = lowest;
        for (std::size_t row : m_series.rated) {
            if (Value(row) < Value(lowest))
                lowest = row;
            if (Value(row) > Value(highest))
                highest = row;
        }
        // Set flush right, but starting no further left than x, so that on a narrow chart it does
        // not run over the figures already written.
        const std::string range =
            "low " + PlottedText(Cell(lowest), m_series) + "   high " + PlottedText(Cell(highest), m_series);
        const int width = m_measure(range, FigureFont).width;
        chart.texts.push_back(
            {range, {std::max(x, chart.bounds.left + chart.bounds.width - width), top + 1}, FigureFont, AxisText});
    }

    // The newest fixing before a row's day that has a rate, also from before the range.
    std::optional<std::size_t> PreviousFixing(std::size_t row) const
    {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < m_history.dates.size(); ++i) {
            // Searches the whole history, in whatever order its dates stand. Rows of the same day
            // or later are passed over, and so are days without a drawable rate.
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
            // The date given is that of the first drawn fixing with the new multiplier, as in
            // "from 1 to 100 on 2026-04-14". Several changes are joined with commas.
            changes += (changes.empty() ? "" : ", ") + std::string("from ") + std::to_string(was.multiplier) +
                       " to " + std::to_string(now.multiplier) + " on " +
                       FormatIsoDate(m_history.dates[m_series.rated[i]]);
        }
        return "per 1 " + m_column.currency + ": the multiplier changed " + changes;
    }

    void AddScale(ChartDrawing& chart, int plotTop, int plotBottom)
    {
        // The range counts its last day too: for one month ending on day 100 it runs from day 71
        // to day 100, which is 30 days.
        const double firstDay = m_view.lastDay - RangeDays(m_view.range) + 1;
        // Without rates a scale from 0 to 1 stands in. It still gives the gutter a width, but its
        // lines and labels are not drawn.
        double low = 0;
        double high = 1;
        if (!m_series.rated.empty()) {
            low = high = Value(m_series.rated.front());
            for (std::size_t row : m_series.rated) {
                low = std::min(low, Value(row));
                high = std::max(high, Value(row));
            }
        }
        chart.scale = RoundTicks(low, high, MaxValueTicks);
        int gutter = 0;
        std::vector<std::string> labels;
        for (double tick : chart.scale.values) {
            labels.push_back(FormatNumber(tick, chart.scale.decimals));
            gutter = std::max(gutter, m_measure(labels.back(), AxisFont).width);
        }
        // Labels end 6 pixels left of the plot, so the widest one keeps 2 pixels to the chart's
        // edge.
        gutter += 8;
        const Rect& b = chart.bounds;
        // The floor of 10 pixels keeps width and height usable in XOf and YOf however small the
        // window gets.
        chart.plot = {b.left + gutter, plotTop, std::max(10, b.width - gutter), std::max(10, plotBottom - plotTop)};
        const Rect& p = chart.plot;
        chart.rects.push_back({p, Background, true});

        const int axisLine = m_measure("Ag", AxisFont).height;
        if (!m_series.rated.empty()) {
            for (std::size_t i = 0; i < chart.scale.values.size(); ++i) {
                const int y = YOf(chart, chart.scale.values[i]);
                // Grid lines enter the list before the line that AddLine adds, so the rates are
                // drawn over them.
                chart.lines.push_back({{{p.left, y}, {p.left + p.width - 1, y}}, GridColor, 1});
                const int width = m_measure(labels[i], AxisFont).width;
                chart.texts.push_back({labels[i], {p.left - 6 - width, y - axisLine / 2}, AxisFont, AxisText});
            }
        }
        for (const DateTick& tick : DateTicks(firstDay, m_view.lastDay, p.width, m_measure)) {
            const int x = XOf(chart, tick.day);
            chart.lines.push_back({{{x, p.top}, {x, p.top + p.height - 1}}, GridColor, 1});
            // The label is centred under its tick where it fits. The upper limit below is raised
            // to p.left when the label is wider than the plot, because std::clamp needs its limits
            // in order.
            const int width = m_measure(tick.label, AxisFont).width;
            // Kept right of the value labels and inside the chart.
            const int left = std::clamp(x - width / 2, p.left, std::max(p.left, b.left + b.width - width));
            chart.texts.push_back({tick.label, {left, p.top + p.height + 3}, AxisFont, AxisText});
        }
        // DrawHistory draws a chart's rectangles before its lines, so this frame lies over the
        // background but under the grid and the rates.
        chart.rects.push_back({p, FrameColor, false});
        if (m_series.rated.empty()) {
            const std::string none = "No rates for this period";
            const Size size = m_measure(none, FigureFont);
            chart.texts.push_back({none,
                                   {p.left + (p.width - size.width) / 2, p.top + (p.height - size.height) / 2},
                                   FigureFont,
                                   AxisText});
        }
    }

    int XOf(const ChartDrawing& chart, double day) const
    {
        // The first day falls on the plot's leftmost pixel and the last on its rightmost; over one
        // month, neighbouring days are 1/29 of the width apart.
        const double firstDay = m_view.lastDay - RangeDays(m_view.range) + 1;
        const double span = std::max(1.0, m_view.lastDay - firstDay);
        return chart.plot.left + Round((day - firstDay) / span * (chart.plot.width - 1));
    }

    int YOf(const ChartDrawing& chart, double value) const
    {
        const double low = chart.scale.values.front();
        const double high = chart.scale.values.back();
        // Pixels count downwards, so the top tick gives 0 and the bottom tick 1. A scale without
        // height puts the value in the middle.
        const double fraction = high > low ? (high - value) / (high - low) : 0.5;
        return chart.plot.top + Round(fraction * (chart.plot.height - 1));
    }

    // One line per run of rated days; a day without a rate ends a run.
    void AddLine(ChartDrawing& chart)
    {
        LineItem run{{}, SeriesColor, 2};
        auto endRun = [&] {
            // A lone fixing between gaps gets a dot, or it would not be seen.
            if (run.points.size() == 1)
                chart.rects.push_back({{run.points[0].x - 2, run.points[0].y - 2, 5, 5}, SeriesColor, true});
            else if (!run.points.empty())
                chart.lines.push_back(run);
            run.points.clear();
        };
        // Goes through every row of the range and not just the rated ones, since a row without a
        // rate is what breaks the line.
        for (std::size_t row : m_series.rows) {
            if (!Drawn(row)) {
                endRun();
                continue;
            }
            const Point at{XOf(chart, m_history.dates[row]), YOf(chart, Value(row))};
            chart.samples.push_back({at, m_history.dates[row], PlottedText(Cell(row), m_series)});
            // Over five years many days share a pixel. Repeated points are left out of the line,
            // while each day keeps its sample for the pointer. A run that falls on one pixel
            // becomes a dot.
            if (run.points.empty() || run.points.back().x != at.x || run.points.back().y != at.y)
                run.points.push_back(at);
        }
        endRun();
    }

    const RatesHistory& m_history;
    const HistoryColumn& m_column;
    const HistoryView& m_view;
    const TextMeasure& m_measure;
    Series m_series;
};

}  // namespace

// Ranges are fixed numbers of days, not calendar months: 91 is about a quarter of a year, and 1826
// is five times 365 plus a leap day.
int RangeDays(HistoryRange range)
{
    switch (range) {
    case HistoryRange::OneMonth:
        return 30;
    case HistoryRange::ThreeMonths:
        return 91;
    case HistoryRange::OneYear:
        return 365;
    case HistoryRange::FiveYears:
        return 1826;
    }
    return 30;
}

std::string RangeCaption(HistoryRange range)
{
    switch (range) {
    case HistoryRange::OneMonth:
        return "1 month";
    case HistoryRange::ThreeMonths:
        return "3 months";
    case HistoryRange::OneYear:
        return "1 year";
    case HistoryRange::FiveYears:
        return "5 years";
    }
    return "";
}

bool IsScalable(double value)
{
    const double size = std::fabs(value);
    // Zero is let through on its own, being below the smallest size allowed. NaN fails each of
    // these comparisons and is refused.
    return value == 0 || (size >= SmallestScalable && size <= LargestScalable);
}

// Picks a step of 1, 2 or 5 times a power of ten and widens the span to whole steps. For 5.0960 to
// 5.0970 with 4 ticks the rough step is 0.00025, the power 0.0001 and the step 0.0005, which gives
// 5.0960, 5.0965 and 5.0970 with four decimals. The result holds at least one value, on which YOf
// relies.
Ticks RoundTicks(double low, double high, int maxTicks)
{
    // The span is divided by this number below, so it must be at least 1.
    maxTicks = std::clamp(maxTicks, 1, MaxTickCount);
    // Whatever comes in, the arithmetic below stays on finite numbers a double tells apart.
    if (std::isnan(low) || std::isnan(high)) {
        low = 0;
        high = 0;
    }
    low = std::clamp(low, -LargestScalable, LargestScalable);
    high = std::clamp(high, -LargestScalable, LargestScalable);
    if (low > high)
        std::swap(low, high);
    const double size = std::max(std::fabs(low), std::fabs(high));
    // A span finer than a billionth of the values is one value: a small round span around it
    // (ticks counted from zero would otherwise be numbers too large to count in a double).
    if (high - low <= size * 1e-9) {
        // A lone 4.9750 gets 0.01 on either side, a hundredth of its power of ten, and so ticks
        // from 4.965 to 4.985 in steps of 0.005. Zero gets -1 to 1.
        const double middle = low / 2 + high / 2;
        const double around =
            middle == 0 ? 1 : PowerOfTen(std::clamp(static_cast<int>(std::floor(std::log10(std::fabs(middle)))), -60, 60)) / 100;
        low = middle - around;
        high = middle + around;
    }
    const double rough = (high - low) / maxTicks;
    const double power = PowerOfTen(std::clamp(static_cast<int>(std::floor(std::log10(rough))), -60, 60));
    // Stays when even 5 times the power is too small: a rough step of 0.0007 gives 0.001.
    double step = 10 * power;
    // The small tolerance lets a rough step that rounding left a hair above 0.005 still take 0.005
    // and not jump to 0.01.
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough * (1 - 1e-9)) {
            step = factor * power;
            break;
        }
    Ticks ticks;
    ticks.step = step;
    // A step of 0.0005 needs four decimals, one of 10 none. The added 1e-9 keeps a logarithm just
    // under a whole number, as for 0.001, from costing an extra digit.
    ticks.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    // The tolerance here and in the next line keeps a value that sits on a tick from being pushed
    // a whole step outwards.
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    // At most maxTicks steps cover the span; one more for the rounding at either end.
    const int count = static_cast<int>(std::min<double>(last - first, maxTicks + 1));
    // Each tick is multiplied out from a whole number, so rounding errors do not add up along the
    // scale.
    for (int i = 0; i <= count; ++i)
        ticks.values.push_back((first + i) * step);
    return ticks;
}

std::string FormatNumber(double value, int decimals)
{
    // -0.001 with two decimals reads "-0.00", which holds nothing but sign, zeros and point, and
    // loses its sign; "-0.01" keeps it.
    std::string result = FixedDecimal(value, decimals);
    // No "-0.00".
    if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos)
        result.erase(0, 1);
    return result;
}

std::string FormatIsoDate(double day)
{
    const CalendarDate date = DecodeDate(day);
    return ZeroPadded(date.year, 4) + "-" + ZeroPadded(date.month, 2) + "-" + ZeroPadded(date.day, 2);
}

Size PreferredClientSize(std::size_t chartCount)
{
    const int charts = static_cast<int>(std::max<std::size_t>(1, chartCount));
    const int height = TopBarHeight + charts * (PreferredChartHeight + ChartGap) + Margin;
    const int fitting = TopBarHeight + charts * (MinimumChartHeight + ChartGap) + Margin;
    // Three charts get their preferred 522 pixels. Five would take 842 and are held to 760. Eight
    // need 842 even at the minimum chart height, and that wins over the limit.
    return {PreferredWidth, std::max(fitting, std::min(height, MaximumPreferredHeight))};
}

HistoryLayout LayoutHistory(const RatesHistory& history, const HistoryView& view, Size client,
                            const TextMeasure& measure)
{
    HistoryLayout layout;
    layout.client = client;
    layout.rects.push_back({{0, 0, client.width, client.height}, Background, true});

    int x = Margin;
    for (HistoryRange range : AllRanges) {
        const std::string caption = RangeCaption(range);
        const Size text = measure(caption, FigureFont);
        const Rect bounds{x, (TopBarHeight - ButtonHeight) / 2, text.width + 2 * ButtonPadding, ButtonHeight};
        const bool chosen = range == view.range;
        // The same bounds serve for drawing and for LookupButton, so a click is matched to what is
        // seen.
        layout.buttons.push_back({range, bounds});
        layout.rects.push_back({bounds, chosen ? ButtonChosen : ButtonFace, true});
        layout.rects.push_back({bounds, chosen ? ButtonChosen : FrameColor, false});
        layout.texts.push_back({caption,
                                {bounds.left + ButtonPadding, bounds.top + (ButtonHeight - text.height) / 2},
                                FigureFont,
                                chosen ? White : TextColor});
        x += bounds.width + 6;
    }
    if (!view.status.empty()) {
        // Right of the buttons, cut with "..." where the window is too narrow for it.
        const int room = client.width - Margin - (x + 6);
        // Each round drops the last four characters and adds three dots, so the text gets one
        // shorter: "Refresh error" becomes "Refresh e...". It ends at the latest with the dots
        // alone.
        std::string status = view.status;
        while (status.size() > 3 && measure(status, FigureFont).width > room)
            status = status.substr(0, status.size() - 4) + "...";
        const Size text = measure(status, FigureFont);
        layout.texts.push_back({status,
                                {std::max(x + 6, client.width - Margin - text.width), (TopBarHeight - text.height) / 2},
                                FigureFont,
                                FallColor});
    }
    // Returning here also keeps the division by the number of columns below from meeting zero.
    if (history.columns.empty()) {
        layout.texts.push_back({"No currencies chosen: choose them with Options.",
                                {Margin, TopBarHeight + Margin},
                                FigureFont,
                                AxisText});
        return layout;
    }

    // The range's rows, oldest first, whatever order the dates come in.
    const double firstDay = view.lastDay - RangeDays(view.range) + 1;
    // Row numbers are sorted and the history is left alone, because dates and cells belong
    // together by index. The upper limit lets in a date with a time on the last day.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < history.dates.size(); ++i)
        if (history.dates[i] >= firstDay && history.dates[i] < view.lastDay + 1)
            rows.push_back(i);
    std::sort(rows.begin(), rows.end(),
              [&](std::size_t a, std::size_t b) { return history.dates[a] < history.dates[b]; });

    const int count = static_cast<int>(history.columns.size());
    // Three charts in 522 pixels get (522 - 34 - 8) / 3 - 10 = 150 each. Once the minimum applies,
    // the charts run on below the window's edge.
    const int chartHeight = std::max(MinimumChartHeight, (client.height - TopBarHeight - Margin) / count - ChartGap);
    int top = TopBarHeight + ChartGap / 2;
    for (const HistoryColumn& column : history.columns) {
        ChartBuilder builder(history, column, rows, view, measure);
        layout.charts.push_back(builder.Build({Margin, top, std::max(40, client.width - 2 * Margin), chartHeight}));
        top += chartHeight + ChartGap;
    }
    return layout;
}

std::optional<Hover> LookupPointer(const HistoryLayout& layout, Point pointer)
{
    for (std::size_t i = 0; i < layout.charts.size(); ++i) {
        const ChartDrawing& chart = layout.charts[i];
        const Rect& p = chart.plot;
        // The pointer may be 4 pixels beside the plot and still find the first or last sample;
        // above and below there is no such allowance.
        if (chart.samples.empty() || pointer.x < p.left - 4 || pointer.x >= p.left + p.width + 4 ||
            pointer.y < p.top || pointer.y >= p.top + p.height)
            continue;
        // The samples run left to right: the nearest is next to the first one at or right of the pointer.
        const auto right = std::lower_bound(chart.samples.begin(), chart.samples.end(), pointer.x,
                                            [](const ChartSample& s, int x) { return s.at.x < x; });
        // Past the last sample the search steps back to it, and that test comes first because
        // right then points at nothing. Otherwise the closer neighbour wins and a tie goes left:
        // between samples at 100 and 110, a pointer at 105 finds 100.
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
        // The right and bottom edges do not belong to the button, and a click in the gap between
        // two finds none.
        if (click.x >= b.left && click.x < b.left + b.width && click.y >= b.top && click.y < b.top + b.height)
            return button.range;
    }
    return std::nullopt;
}

void DrawHistory(const HistoryLayout& layout, const std::optional<Hover>& hover, const TextMeasure& measure,
                 Canvas& canvas)
{
    auto drawRect = [&](const RectItem& item) {
        if (item.filled)
            canvas.FillRect(item.rect, item.color);
        else
            canvas.FrameRect(item.rect, item.color);
    };
    // Later items cover earlier ones: the window's background goes first, then the charts, and the
    // hover marks last.
    for (const RectItem& item : layout.rects)
        drawRect(item);
    for (const TextItem& item : layout.texts)
        canvas.DrawText(item.text, item.topLeft, item.font, item.color);
    for (const ChartDrawing& chart : layout.charts) {
        for (const RectItem& item : chart.rects)
            drawRect(item);
        for (const LineItem& item : chart.lines)
            canvas.DrawPolyline(item.points, item.color, item.width);
        for (const TextItem& item : chart.texts)
            canvas.DrawText(item.text, item.topLeft, item.font, item.color);
    }
    // A hover whose chart or sample number does not fit this layout, as one kept from an earlier
    // layout may not, is left undrawn.
    if (!hover || hover->chart >= layout.charts.size())
        return;
    const ChartDrawing& chart = layout.charts[hover->chart];
    if (hover->sample >= chart.samples.size())
        return;
    const ChartSample& sample = chart.samples[hover->sample];
    const Rect& p = chart.plot;
    canvas.DrawPolyline({{sample.at.x, p.top}, {sample.at.x, p.top + p.height - 1}}, HoverLine, 1);
    canvas.FillRect({sample.at.x - 3, sample.at.y - 3, 7, 7}, SeriesColor);
    const std::string text = FormatIsoDate(sample.day) + "   " + sample.value;
    const Size size = measure(text, FigureFont);
    // The box stands 10 pixels right of the sample and changes sides when it would pass the plot's
    // edge: with the sample at 600, a width of 120 and the edge at 640, it moves to 470 and ends
    // at 590.
    Rect box{sample.at.x + 10, p.top + 4, size.width + 10, size.height + 6};
    if (box.left + box.width > p.left + p.width)
        box.left = sample.at.x - 10 - box.width;
    canvas.FillRect(box, HoverBox);
    canvas.FrameRect(box, AxisText);
    canvas.DrawText(text, {box.left + 5, box.top + 3}, FigureFont, TextColor);
}

}  // namespace pelivar
