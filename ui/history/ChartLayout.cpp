#include "ChartLayout.h"

#include <algorithm>
#include <cmath>

#include "DateTime.h"
#include "FixedDecimal.h"

namespace pelivar {

const char* const HistoryNoCurrenciesText = "No currencies chosen: choose them with Options.";
const char* const HistoryNothingStoredText = "No rates stored for this range";
const char* const HistoryTryAgainText = "Try again";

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

constexpr Color ScrollTrack{240, 240, 240};
constexpr Color ScrollThumb{190, 190, 190};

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
constexpr int MaxValueTicks = 4;
// Room the window's frame and title bar take around the client area, at most.
constexpr int FrameWidth = 16;
constexpr int FrameHeight = 40;
// A stretch of more weekdays than this without a fixing is a gap in the data, not holidays: the
// bank's longest run of weekday holidays is two days (1 and 2 January, 6 and 7 January).
constexpr int MaxMissingWeekdays = 3;
// More than any rate has: a value written with hundreds of them is not printed with them all.
constexpr int MaxDecimals = 12;

const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// The fonts and the sizes at a screen's dpi.
struct Metrics {
    explicit Metrics(double scale)
        : scale(std::clamp(std::isfinite(scale) ? scale : 1.0, 0.5, 4.0)),
          title{"Arial", Px(14), true, false},
          figure{"Arial", Px(13), false, false},
          axis{"Arial", Px(11), false, false}
    {
    }
    int Px(int pixels) const { return Round(pixels * scale); }

    double scale;
    Font title;
    Font figure;
    Font axis;
};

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

// 10^exponent, exact up to 10^22 and correctly rounded down to 10^-22, as std::pow gives it
// (which would bring the C library's pow into the Windows program).
double PowerOfTen(int exponent)
{
    double power = 1;
    for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i)
        power *= 10;
    return exponent < 0 ? 1 / power : power;
}

// The exponent of the power of ten at or below the size of a value (never zero: its logarithm
// is no number), kept to what any scale could need.
int Exponent(double value)
{
    return std::clamp(static_cast<int>(std::floor(std::log10(std::fabs(value)))), -60, 60);
}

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
std::vector<DateTick> DateTicks(double firstDay, double lastDay, int plotWidth, const TextMeasure& measure,
                                const Metrics& metrics)
{
    struct Step {
        int days;    // 0 when counted in months
        int months;  // 0 when counted in days
    };
    const Step steps[] = {{1, 0}, {2, 0}, {7, 0}, {14, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 6}, {0, 12}, {0, 24}};
    const int labelWidth = measure("00 Mmm 0000", metrics.axis).width + metrics.Px(16);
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
                if (weekly ? ((day - 2) % step.days != 0) : ((day - first) % step.days != 0))
                    continue;
                const CalendarDate date = DecodeDate(static_cast<double>(day));
                ticks.push_back({static_cast<double>(day),
                                 std::to_string(date.day) + " " + MonthNames[date.month - 1]});
            }
        } else {
            if ((lastDay - firstDay) / (30.4 * step.months) > fitting)
                continue;
            const CalendarDate start = DecodeDate(firstDay);
            int year = start.year;
            int month = start.month;
            for (;;) {
                const double day = EncodeDate(year, month, 1);
                if (day > lastDay)
                    break;
                const int monthIndex = year * 12 + month - 1;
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
    return {};
}

// One currency's fixings inside the range, oldest first, with what the figures need.
struct Series {
    std::vector<std::size_t> rows;  // every row of the range, oldest first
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

std::string PlottedText(const HistoryCell& cell, const Series& series)
{
    return series.perUnit ? FormatNumber(PlottedValue(cell, true), series.decimals) : cell.text;
}

class ChartBuilder {
public:
    ChartBuilder(const RatesHistory& history, const HistoryColumn& column, const std::vector<std::size_t>& rows,
                 const HistoryView& view, const TextMeasure& measure, const Metrics& metrics)
        : m_history(history), m_column(column), m_view(view), m_measure(measure), m_m(metrics)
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

    ChartDrawing Build(const Rect& bounds)
    {
        ChartDrawing chart;
        chart.bounds = bounds;
        chart.perUnit = m_series.perUnit;
        chart.header = m_series.perUnit || m_series.multiplier == 1
                           ? m_column.currency
                           : std::to_string(m_series.multiplier) + " " + m_column.currency;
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
            chart.texts.push_back({note, {bounds.left, top}, m_m.axis, AxisText});
            top += m_measure("Ag", m_m.axis).height + m_m.Px(2);
        }
        const int axisHeight = m_measure("Ag", m_m.axis).height + m_m.Px(4);
        AddScale(chart, top, bounds.top + bounds.height - axisHeight);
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
        add(chart.header, m_m.title, TextColor);
        if (m_series.rated.empty())
            return;
        const std::size_t newest = m_series.rated.back();
        add(PlottedText(Cell(newest), m_series), m_m.title, TextColor);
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
            add(text, m_m.figure, change > 0 ? RiseColor : change < 0 ? FallColor : AxisText);
        }
        // A currency the bank no longer fixes must not pass for current.
        if (m_history.dates[newest] < m_newestDay)
            add("last fixing " + IsoDateText(m_history.dates[newest]), m_m.figure, AxisText);
        std::size_t lowest = m_series.rated.front();
        std::size_t highest = lowest;
        for (std::size_t row : m_series.rated) {
            if (Value(row) < Value(lowest))
                lowest = row;
            if (Value(row) > Value(highest))
                highest = row;
        }
        const std::string range =
            "low " + PlottedText(Cell(lowest), m_series) + "   high " + PlottedText(Cell(highest), m_series);
        const int width = m_measure(range, m_m.figure).width;
        chart.texts.push_back(
            {range, {std::max(x, chart.bounds.left + chart.bounds.width - width), top + 1}, m_m.figure, AxisText});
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
            changes += (changes.empty() ? "" : ", ") + std::string("from ") + std::to_string(was.multiplier) +
                       " to " + std::to_string(now.multiplier) + " on " +
                       IsoDateText(m_history.dates[m_series.rated[i]]);
        }
        return "per 1 " + m_column.currency + ": the multiplier changed " + changes;
    }

    void AddScale(ChartDrawing& chart, int plotTop, int plotBottom)
    {
        const double firstDay = m_view.lastDay - RangeDays(m_view.range) + 1;
        double low = 0;
        double high = 1;
        if (!m_series.rated.empty()) {
            low = high = Value(m_series.rated.front());
            for (std::size_t row : m_series.rated) {
                low = std::min(low, Value(row));
                high = std::max(high, Value(row));
            }
        }
        // Value labels at least two lines of text apart: as many steps as fit, fewer when the
        // round numbers come out denser than asked.
        const int axisLine = m_measure("Ag", m_m.axis).height;
        const int plotHeight = std::max(10, plotBottom - plotTop);
        const int spacing = 2 * std::max(1, axisLine);
        for (int steps = std::clamp(plotHeight / spacing, 1, MaxValueTicks);; --steps) {
            chart.scale = RoundTicks(low, high, steps);
            const int drawn = static_cast<int>(chart.scale.values.size()) - 1;
            if (steps == 1 || drawn * spacing <= plotHeight)
                break;
        }
        // Where even that is too dense (a very low chart), only every so many ticks is labelled.
        const int intervals = std::max(1, static_cast<int>(chart.scale.values.size()) - 1);
        std::size_t labelEvery = 1;
        while (labelEvery < chart.scale.values.size() &&
               static_cast<int>(labelEvery) * plotHeight / intervals < spacing)
            ++labelEvery;
        int gutter = 0;
        std::vector<std::string> labels;
        for (double tick : chart.scale.values) {
            labels.push_back(FormatNumber(tick, chart.scale.decimals));
            gutter = std::max(gutter, m_measure(labels.back(), m_m.axis).width);
        }
        gutter += m_m.Px(8);
        const Rect& b = chart.bounds;
        chart.plot = {b.left + gutter, plotTop, std::max(10, b.width - gutter), plotHeight};
        const Rect& p = chart.plot;
        chart.rects.push_back({p, Background, true});

        if (!m_series.rated.empty()) {
            for (std::size_t i = 0; i < chart.scale.values.size(); ++i) {
                const int y = YOf(chart, chart.scale.values[i]);
                chart.lines.push_back({{{p.left, y}, {p.left + p.width - 1, y}}, GridColor, 1});
                // Counted from the top tick, which always has its label.
                if ((chart.scale.values.size() - 1 - i) % labelEvery != 0)
                    continue;
                const int width = m_measure(labels[i], m_m.axis).width;
                chart.texts.push_back(
                    {labels[i], {p.left - m_m.Px(6) - width, y - axisLine / 2}, m_m.axis, AxisText});
            }
        }
        for (const DateTick& tick : DateTicks(firstDay, m_view.lastDay, p.width, m_measure, m_m)) {
            const int x = XOf(chart, tick.day);
            chart.lines.push_back({{{x, p.top}, {x, p.top + p.height - 1}}, GridColor, 1});
            const int width = m_measure(tick.label, m_m.axis).width;
            // Kept right of the value labels and inside the chart.
            const int left = std::clamp(x - width / 2, p.left, std::max(p.left, b.left + b.width - width));
            chart.texts.push_back({tick.label, {left, p.top + p.height + m_m.Px(3)}, m_m.axis, AxisText});
        }
        chart.rects.push_back({p, FrameColor, false});
        if (m_series.rated.empty()) {
            const std::string none = "No rates for this period";
            const Size size = m_measure(none, m_m.figure);
            chart.texts.push_back({none,
                                   {p.left + (p.width - size.width) / 2, p.top + (p.height - size.height) / 2},
                                   m_m.figure,
                                   AxisText});
        }
    }

    int XOf(const ChartDrawing& chart, double day) const
    {
        const double firstDay = m_view.lastDay - RangeDays(m_view.range) + 1;
        const double span = std::max(1.0, m_view.lastDay - firstDay);
        return chart.plot.left + Round((day - firstDay) / span * (chart.plot.width - 1));
    }

    int YOf(const ChartDrawing& chart, double value) const
    {
        const double low = chart.scale.values.front();
        const double high = chart.scale.values.back();
        const double fraction = high > low ? (high - value) / (high - low) : 0.5;
        return chart.plot.top + Round(fraction * (chart.plot.height - 1));
    }

    // One line per run of rated days; a day without a rate ends a run, and so does a stretch of
    // weekdays without any fixing (a year missing from the store), which a line would pass off
    // as flat rates.
    void AddLine(ChartDrawing& chart)
    {
        LineItem run{{}, SeriesColor, m_m.Px(2)};
        const int dot = 2 * m_m.Px(2) + 1;
        auto endRun = [&] {
            // A lone fixing between gaps gets a dot, or it would not be seen.
            if (run.points.size() == 1)
                chart.rects.push_back(
                    {{run.points[0].x - dot / 2, run.points[0].y - dot / 2, dot, dot}, SeriesColor, true});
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
            if (run.points.empty() || run.points.back().x != at.x || run.points.back().y != at.y)
                run.points.push_back(at);
        }
        endRun();
    }

    const RatesHistory& m_history;
    const HistoryColumn& m_column;
    const HistoryView& m_view;
    const TextMeasure& m_measure;
    const Metrics& m_m;
    Series m_series;
    double m_newestDay = 0;  // the range's newest fixing day, of any currency
};

}  // namespace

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
    return value == 0 || (size >= SmallestScalable && size <= LargestScalable);
}

Ticks RoundTicks(double low, double high, int maxTicks)
{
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
    // The same for a span of no size a scale can show (between subnormals, say).
    if (high - low <= std::max(size * 1e-9, 1e-15)) {
        const double middle = low / 2 + high / 2;
        const double around = middle == 0 ? 1 : std::max(1e-13, PowerOfTen(Exponent(middle)) / 100);
        low = middle - around;
        high = middle + around;
    }
    const double rough = (high - low) / maxTicks;
    const double power = PowerOfTen(Exponent(rough));
    double step = 10 * power;
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough * (1 - 1e-9)) {
            step = factor * power;
            break;
        }
    Ticks ticks;
    ticks.step = step;
    ticks.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    // At most maxTicks steps cover the span; one more for the rounding at either end.
    const int count = static_cast<int>(std::min<double>(last - first, maxTicks + 1));
    for (int i = 0; i <= count; ++i)
        ticks.values.push_back((first + i) * step);
    return ticks;
}

std::string FormatNumber(double value, int decimals)
{
    std::string result = FixedDecimal(value, decimals);
    // No "-0.00".
    if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos)
        result.erase(0, 1);
    return result;
}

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
    const double firstDay = view.lastDay - RangeDays(view.range) + 1;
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
        ChartBuilder builder(history, column, rows, view, measure, m);
        layout.charts.push_back(builder.Build({m.Px(Margin), top, std::max(40, width), chartHeight}));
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

void DrawHistory(const HistoryLayout& layout, const std::optional<Hover>& hover, const TextMeasure& measure,
                 Canvas& canvas)
{
    const Metrics m(layout.scale);
    auto drawRect = [&](const RectItem& item) {
        if (item.filled)
            canvas.FillRect(item.rect, item.color);
        else
            canvas.FrameRect(item.rect, item.color);
    };
    canvas.FillRect({0, 0, layout.client.width, layout.client.height}, Background);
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
    if (hover && hover->chart < layout.charts.size() && hover->sample < layout.charts[hover->chart].samples.size()) {
        const ChartDrawing& chart = layout.charts[hover->chart];
        const ChartSample& sample = chart.samples[hover->sample];
        const Rect& p = chart.plot;
        canvas.DrawPolyline({{sample.at.x, p.top}, {sample.at.x, p.top + p.height - 1}}, HoverLine, 1);
        const int mark = 2 * m.Px(3) + 1;
        canvas.FillRect({sample.at.x - mark / 2, sample.at.y - mark / 2, mark, mark}, SeriesColor);
        const std::string text = IsoDateText(sample.day) + "   " + sample.value;
        const Size size = measure(text, m.figure);
        Rect box{sample.at.x + m.Px(10), std::max(p.top, layout.chartsTop) + m.Px(4), size.width + m.Px(10),
                 size.height + m.Px(6)};
        if (box.left + box.width > p.left + p.width)
            box.left = sample.at.x - m.Px(10) - box.width;
        canvas.FillRect(box, HoverBox);
        canvas.FrameRect(box, AxisText);
        canvas.DrawText(text, {box.left + m.Px(5), box.top + m.Px(3)}, m.figure, TextColor);
    }
    // The top bar and the scroll bar over the charts.
    for (const RectItem& item : layout.rects)
        drawRect(item);
    for (const TextItem& item : layout.texts)
        canvas.DrawText(item.text, item.topLeft, item.font, item.color);
}

}  // namespace pelivar
