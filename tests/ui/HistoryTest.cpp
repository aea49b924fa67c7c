// The History window: its chart layout (scales, ticks, gaps, figures, the lookup under the
// pointer) drawn on the fake toolkit, the window's fetch on a worker, and the tray menu's item.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "tests/ui/FormsFixture.h"
#include "engine/NumberText.h"
#include "ui/history/AxisTicks.h"
#include "ui/history/HistoryAccessibility.h"
#include "ui/history/ChartStyle.h"
#include "ui/history/CurrencyChart.h"
#include "ui/history/HistoryLayout.h"
#include "ui/history/HistoryPainting.h"
#include "ui/history/HistoryWindow.h"

namespace pelivar::test {
namespace {

// Dates here are day counts held in doubles, so whole days can be subtracted and compared exactly.
// 46370 % 7 is 2, which makes remainder 0 a Saturday and 1 a Sunday; Weekdays below rests on that.
// Monday - 3 is Friday 11 December 2026, the fixing before the newest one in many of these tests.
constexpr double Monday = 46370;  // 2026-12-14

// Rates by day for one currency: the text as published and the multiplier.
struct Fixing {
    // Must equal one of the days handed to Column exactly, since it is looked up with ==.
    double day;
    // A borrowed pointer: the string it points into has to stay alive and in place until Column
    // has read it. The tests that build their texts in a loop reserve the vector first for this
    // reason.
    const char* text;
    int multiplier = 1;
};

// Builds one currency's column with a cell for each entry of days, in the same order. Days with no
// fixing keep the default cell, which the layout treats as a day without a rate. Every fixing's
// day must be in days, because the position found becomes the index directly.
HistoryColumn Column(const std::string& currency, const std::vector<double>& days, const std::vector<Fixing>& fixings)
{
    HistoryColumn column;
    column.currency = currency;
    column.header = currency;
    column.cells.resize(days.size());
    for (const Fixing& fixing : fixings) {
        const auto at = std::find(days.begin(), days.end(), fixing.day);
        column.cells[at - days.begin()] = HistoryCell{fixing.text, std::stod(fixing.text), fixing.multiplier};
        // The last fixing listed decides the column's multiplier. For the HUF list 1, 100, 100,
        // written newest first, the column ends with 100 while its newest cell keeps 1.
        column.multiplier = fixing.multiplier;
    }
    return column;
}

// A text measure with plain arithmetic: 7 pixels a byte and 14 high, whatever the font. Bytes are
// counted, not characters, so an arrow that takes three bytes in UTF-8 measures 21 pixels wide.
// The 14 comes back in the tests as one line of text, and 2 * 14 as the smallest distance between
// value labels.
Size Measure(const std::string& text, const Font&)
{
    return {static_cast<int>(text.size()) * 7, 14};
}

// Lays the history out as seen on Monday, with an empty status line and the view's default scale
// and scroll. Tests that need another last day, a status text, a scale or a scroll position call
// LayoutHistory themselves.
HistoryLayout Layout(const RatesHistory& history, HistoryRange range = HistoryRange::OneMonth, Size client = {680, 400})
{
    return LayoutHistory(history, {range, Monday, ""}, client, Measure);
}

// Compares whole texts, so a wanted "4.9750" is not found inside "low 4.9612   high 4.9750". A
// test that asks for a figure therefore asks for the item that shows it alone.
bool HasText(const std::vector<TextItem>& texts, const std::string& wanted)
{
    return std::any_of(texts.begin(), texts.end(), [&](const TextItem& t) { return t.text == wanted; });
}

// The right and bottom edges are outside: a rectangle with left 10 and width 5 holds x from 10 to
// 14. A point on left + width would be drawn one pixel past the plot.
bool Inside(Point p, const Rect& r)
{
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}

// RoundTicks rounds outward, so the first tick is at or below low and the last at or above high.
// The euro's month spans 0.0189; a quarter of that, 0.004725, goes up to a step of 0.005, and the
// ticks run from 4.960 to 4.985.
TEST(ChartLayoutTest, RoundTicksCoverTheValuesWithOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double low, high;
        double step;
        int decimals;
    } cases[] = {
        {4.9612, 4.9801, 0.005, 3},  // the euro over a month
        {4.20, 4.65, 0.2, 1},
        {540.5, 612.3, 20, 0},       // gold
        {1.2345, 1.2345, 0.005, 3},  // one value: a small span around it
        {0, 0, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        const Ticks ticks = RoundTicks(c.low, c.high, 4);
        // The tolerance grows with the step, so that 0.005 and 20 are checked equally strictly.
        EXPECT_NEAR(ticks.step, c.step, c.step * 1e-9);
        EXPECT_EQ(ticks.decimals, c.decimals);
        ASSERT_GE(ticks.values.size(), 2u);
        EXPECT_LE(ticks.values.front(), c.low);
        EXPECT_GE(ticks.values.back(), c.high);
        // Four ticks were asked for and six are allowed. A span of up to four steps can touch five
        // of them once both ends are rounded outward, and five steps have six ends: 4.960, 4.965,
        // 4.970, 4.975, 4.980 and 4.985 for the euro.
        EXPECT_LE(ticks.values.size(), 6u);
        // Each tick has to be a whole multiple of the step, not merely one step after the tick
        // before it. Ticks that started at low itself would be evenly spaced and still fail here.
        for (double value : ticks.values)
            EXPECT_NEAR(std::round(value / ticks.step) * ticks.step, value, ticks.step * 1e-6);
    }
}

// Feeds RoundTicks ranges that break ordinary arithmetic and asks for a result that can still be
// drawn: at least two finite, rising values and a positive step. Whether the ticks cover the
// values is left out of the loop, since an infinite or NaN end cannot be covered; the lines after
// the loop check it for finite ends.
TEST(ChartLayoutTest, RoundTicksStayFewAndFiniteWhateverTheyAreGiven)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        double low, high;
        int maxTicks;
    } cases[] = {
        {-largest, largest, 4},  // a span that overflows
        {largest, largest, 4},   // a flat line near the largest double
        {subnormal, subnormal, 4},
        {0, subnormal, 4},
        {-inf, inf, 4},
        {nan, 1, 4},
        {1e12, 1e12 + 1e-4, 4},  // a step far below the values' own precision
        {5, 4, 4},               // the wrong way round
        {4.9, 5.1, 0},
        {4.9, 5.1, std::numeric_limits<int>::max()},
        {4.9, 5.1, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " in " + std::to_string(c.maxTicks));
        const Ticks ticks = RoundTicks(c.low, c.high, c.maxTicks);
        ASSERT_GE(ticks.values.size(), 2u);
        // The count asked for is brought into 1 to MaxTickCount before the two extra ticks are
        // added. Asked for 0 or for the smallest int, RoundTicks may give up to 3 ticks; asked for
        // the largest int, up to MaxTickCount + 2.
        EXPECT_LE(ticks.values.size(), static_cast<std::size_t>(std::clamp(c.maxTicks, 1, MaxTickCount) + 2));
        EXPECT_TRUE(std::isfinite(ticks.step) && ticks.step > 0);
        // A step near the smallest double would need more than 300 decimals to be written out; the
        // limit keeps the label's text to a bounded length.
        EXPECT_LE(ticks.decimals, 100);
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            EXPECT_TRUE(std::isfinite(ticks.values[i]));
            if (i > 0) {
                // Strictly rising also rules out equal neighbours. Near 1e12 two adjacent doubles
                // lie about 0.00012 apart, so ticks a quarter of 0.0001 apart would round to the
                // same value and be drawn on top of each other.
                EXPECT_LT(ticks.values[i - 1], ticks.values[i]);
            }
        }
    }
    // Scalable values are covered whatever their span.
    const Ticks wide = RoundTicks(-LargestScalable, LargestScalable, 4);
    EXPECT_LE(wide.values.front(), -LargestScalable);
    EXPECT_GE(wide.values.back(), LargestScalable);
    const Ticks narrow = RoundTicks(1e12, 1e12 + 1e-4, 4);
    EXPECT_LE(narrow.values.front(), 1e12);
    EXPECT_GE(narrow.values.back(), 1e12 + 1e-4);
}

// Rates no chart can scale, next to ordinary ones: left out of the line, and the chart says so.
TEST(ChartLayoutTest, ValuesTheChartCannotScaleAreLeftOutAndSaidSo)
{
    // As a double this is 1e308, still finite, but the distance from -1e308 to 1e308 is more than
    // a double can hold. Reading the text succeeds and scaling the pair is what cannot work.
    const std::string huge = "1" + std::string(308, '0');  // 309 digits
    const std::vector<double> days = {Monday, Monday - 1, Monday - 2, Monday - 3};
    // Lists the values newest first against days and fills the remaining days with default cells,
    // so a column may name fewer values than there are days. The number is given beside its text
    // because the shortened texts, such as "0.0...05", do not spell it out.
    auto column = [&](const std::string& code, const std::vector<std::pair<std::string, double>>& values) {
        HistoryColumn c;
        c.currency = c.header = code;
        for (const auto& [text, value] : values)
            c.cells.push_back(HistoryCell{text, value, 1});
        c.cells.resize(days.size());
        return c;
    };
    const double largest = std::numeric_limits<double>::max();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    RatesHistory history;
    history.dates = days;
    history.columns = {
        column("BIG", {{huge, 1e308}, {"-" + huge, -1e308}, {"4.9750", 4.975}, {"4.9700", 4.97}}),
        column("MAX", {{"1.79e308", largest}, {"1.79e308", largest}, {"1.79e308", largest}}),
        column("SUB", {{"0.0...05", subnormal}, {"0.0...05", subnormal}}),
        column("EUR", {{"4.9750", 4.975}, {"4.9729", 4.9729}}),
    };
    // The four days end at Monday and so lie inside every range, which is why one set of
    // expectations serves for all of them.
    for (HistoryRange range : AllRanges) {
        SCOPED_TRACE(RangeCaption(range));
        const HistoryLayout layout = Layout(history, range);
        ASSERT_EQ(layout.charts.size(), 4u);
        const ChartDrawing& big = layout.charts[0];
        EXPECT_TRUE(HasText(big.texts, "2 rates left out: too large or too small to draw"));
        EXPECT_EQ(big.samples.size(), 2u);
        // The scale comes from the two ordinary rates alone, 4.9700 and 4.9750. Had 1e308 taken
        // part in it, the step would be enormous and these two would fall on one pixel.
        EXPECT_LT(big.scale.step, 1);
        EXPECT_TRUE(HasText(big.texts, "low 4.9700   high 4.9750"));
        EXPECT_TRUE(HasText(layout.charts[1].texts, "3 rates left out: too large or too small to draw"));
        // With all three of its rates left out this chart has nothing to draw, so it carries both
        // notes: how many were left out and that nothing is there to show. The EUR chart below it
        // is unaffected by its neighbours.
        EXPECT_TRUE(HasText(layout.charts[1].texts, ChartNothingStoredText()));
        EXPECT_TRUE(HasText(layout.charts[2].texts, "2 rates left out: too large or too small to draw"));
        EXPECT_TRUE(HasText(layout.charts[3].texts, "4.9750"));
        for (const ChartDrawing& chart : layout.charts) {
            EXPECT_LE(chart.scale.values.size(), 6u);
            for (const ChartSample& sample : chart.samples)
                EXPECT_TRUE(Inside(sample.at, chart.plot));
        }
    }
}

// Walks back from last to first, both included, and skips remainders 0 and 1, Saturday and Sunday.
// From Monday, remainder 2, the next day kept is Friday at Monday - 3, remainder 6. Both ends must
// be whole days, or the days would match no fixing or date elsewhere.
std::vector<double> Weekdays(double first, double last)
{
    std::vector<double> days;
    for (double day = last; day >= first; --day)
        if (static_cast<long>(day) % 7 >= 2)
            days.push_back(day);
    return days;
}

// TicksWithin rounds inward where RoundTicks rounds outward: its ticks lie on or between low and
// high. The expected steps are the span divided by maxTicks and taken up to the next 1, 2 or 5
// times a power of ten. 373 / 2 = 186.5 gives 200, 373 / 4 = 93.25 gives 100 and 373 / 1 gives
// 500.
TEST(ChartLayoutTest, TicksWithinStayInsideTheSpanOnOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double low, high;
        int maxTicks;
        double step;  // expected
    };
    const Case cases[] = {
        {331.1, 704.1, 2, 200},     // XAU's 362-673 with room: 400, 600
        {331.1, 704.1, 4, 100},     // 400 ... 700
        {331.1, 704.1, 1, 500},     // 500 alone
        {4.9604, 4.9809, 4, 0.01},  // the euro's month: 4.97, 4.98
        {5.01, 5.09, 1, 0.05},      // no step as coarse as asked has a tick inside: a finer one
        {0.0419, 0.0428, 3, 0.0005}, {0, 1, 4, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " / " << c.maxTicks);
        const Ticks ticks = TicksWithin(c.low, c.high, c.maxTicks);
        EXPECT_NEAR(ticks.step, c.step, c.step * 1e-9);
        // From 5.01 to 5.09 with one tick asked for, the step would be 0.1, and no multiple of 0.1
        // lies between them. The finer 0.05 puts a tick at 5.05, so the list is not empty.
        ASSERT_FALSE(ticks.values.empty());
        // One tick more than asked for is accepted, because a span of exactly n steps that starts
        // on a tick holds n + 1 of them.
        EXPECT_LE(ticks.values.size(), static_cast<std::size_t>(c.maxTicks) + 1);
        for (double value : ticks.values) {
            EXPECT_GE(value, c.low - 1e-12);
            EXPECT_LE(value, c.high + 1e-12);
            EXPECT_NEAR(value / ticks.step, std::round(value / ticks.step), 1e-6);
        }
    }
}

// The value labels of a chart (left of its plot), top to bottom.
std::vector<TextItem> ValueLabels(const ChartDrawing& chart)
{
    // A label centred on a tick at the plot's top edge starts above the plot, so the band begins
    // one line of text, 14 pixels, higher. The header and figures farther up and the dates under
    // the plot stay outside it.
    std::vector<TextItem> labels;
    for (const TextItem& text : chart.texts)
        if (text.topLeft.x < chart.plot.left && text.topLeft.y > chart.plot.top - 14 &&
            text.topLeft.y < chart.plot.top + chart.plot.height)
            labels.push_back(text);
    // The order in which the layout adds its texts is not relied on; sorting by height lets
    // callers compare each label with the one above it.
    std::sort(labels.begin(), labels.end(),
              [](const TextItem& a, const TextItem& b) { return a.topLeft.y < b.topLeft.y; });
    return labels;
}

// Draws five sets of rates in short and tall windows and checks that each scale stays close to its
// own values. The names tell the sets apart in a failure message; the column itself is called XXX
// in all of them.
TEST(ChartLayoutTest, EachScaleFitsItsValuesAndNeverStartsFromZeroForARateFarFromIt)
{
    struct Case {
        const char* name;
        std::vector<const char*> rates;  // oldest first, one a weekday
        Size client;
    };
    const Case cases[] = {
        {"XAU, a short chart", {"362.0000", "410.5000", "520.0000", "673.0000", "600.0000"}, {680, 170}},
        {"XAU, a tall chart", {"362.0000", "410.5000", "520.0000", "673.0000", "600.0000"}, {680, 400}},
        {"EUR", {"4.9612", "4.9801", "4.9729", "4.9750"}, {680, 170}},
        {"RSD near zero", {"0.0421", "0.0423", "0.0426", "0.0424"}, {680, 400}},
        {"HUF per 100", {"1.2745", "1.2811", "1.2790"}, {680, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> days;
        std::vector<Fixing> fixings;
        // Fixings are listed oldest first, while each day goes in at the front so that days ends
        // newest first, as the layout expects. The days lie one calendar day apart and end at
        // Monday: with five rates, i = 0 is Monday - 4 and i = 4 is Monday.
        for (std::size_t i = 0; i < c.rates.size(); ++i) {
            days.insert(days.begin(), Monday - static_cast<double>(c.rates.size() - 1 - i));
            fixings.push_back({days.front(), c.rates[i]});
        }
        RatesHistory history;
        history.dates = days;
        history.columns = {Column("XXX", days, fixings)};
        // Taken by value: the layout is a temporary, and a reference into its charts would outlive
        // it.
        const ChartDrawing chart = Layout(history, HistoryRange::OneMonth, c.client).charts.at(0);
        double lowest = 1e9, highest = 0;
        for (const char* rate : c.rates) {
            lowest = std::min(lowest, std::stod(rate));
            highest = std::max(highest, std::stod(rate));
        }
        // The span holds the values with a little room, never reaching down to zero.
        EXPECT_LE(chart.low, lowest);
        EXPECT_GE(chart.high, highest);
        EXPECT_GT(chart.low, 0);
        // At most two and a half times the values' own spread. The euro's rates spread over
        // 0.0189, so the scale may span about 0.047; one that started at zero would span nearly 5.
        EXPECT_LE(chart.high - chart.low, 2.5 * (highest - lowest)) << chart.low << ".." << chart.high;
        // The line fills most of the plot's height.
        int top = chart.plot.top + chart.plot.height, bottom = chart.plot.top;
        for (const ChartSample& sample : chart.samples) {
            EXPECT_TRUE(Inside(sample.at, chart.plot));
            top = std::min(top, sample.at.y);
            bottom = std::max(bottom, sample.at.y);
        }
        // The same limit in pixels: values that take up at least 1 / 2.5 of the scale cover at
        // least four tenths of the plot's height.
        EXPECT_GE(bottom - top, chart.plot.height * 4 / 10);
        // Round ticks inside the span, at least two labelled, two lines of text apart.
        for (double tick : chart.scale.values) {
            EXPECT_GE(tick, chart.low - 1e-9);
            EXPECT_LE(tick, chart.high + 1e-9);
        }
        const std::vector<TextItem> labels = ValueLabels(chart);
        EXPECT_GE(labels.size(), 2u);
        // Compares each label with the one above it. 28 pixels between their tops leaves a free
        // line's height between two labels of 14.
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_GE(labels[i].topLeft.y - labels[i - 1].topLeft.y, 2 * 14);
    }
}

TEST(ChartLayoutTest, StackedChartsShareOnePlotEdgeAndOneTimeAxis)
{
    // Value labels of three widths: "6", "1000", "0.0425".
    const std::vector<double> days = Weekdays(Monday - 400, Monday);
    RatesHistory history;
    history.dates = days;
    std::vector<Fixing> franc, gold, dinar;
    // The fixings keep pointers into these strings. Short strings are commonly stored inside the
    // string object itself, so a vector that grew would move them and leave the pointers dangling.
    // Three texts are added for each day, exactly what is reserved, and no growth happens while
    // the loop runs.
    static std::vector<std::string> texts;
    texts.clear();
    texts.reserve(3 * days.size());
    for (double day : days) {
        // One wave takes about 188 days, so the short ranges see part of it and the long ones all
        // of it. The franc moves between 4 and 6, gold between 370 and 670 and the dinar between
        // 0.0420 and 0.0430, which gives value labels of different lengths.
        const double wave = std::sin(day / 30.0);
        texts.push_back(FormatNumber(5 + wave, 4));
        franc.push_back({day, texts.back().c_str()});
        texts.push_back(FormatNumber(520 + 150 * wave, 4));
        gold.push_back({day, texts.back().c_str()});
        texts.push_back(FormatNumber(0.0425 + 0.0005 * wave, 4));
        dinar.push_back({day, texts.back().c_str()});
    }
    history.columns = {Column("CHF", days, franc), Column("XAU", days, gold), Column("RSD", days, dinar)};
    for (HistoryRange range : AllRanges) {
        SCOPED_TRACE(RangeCaption(range));
        const HistoryLayout layout = Layout(history, range, {680, 600});
        ASSERT_EQ(layout.charts.size(), 3u);
        // The date labels of each chart, by their text and place.
        auto dateLabels = [](const ChartDrawing& chart) {
            // Whatever starts below the plot's bottom edge belongs to the time axis. Text and x
            // are compared together, so two charts must agree both on the dates they name and on
            // where they stand.
            std::vector<std::pair<std::string, int>> labels;
            for (const TextItem& text : chart.texts)
                if (text.topLeft.y > chart.plot.top + chart.plot.height)
                    labels.push_back({text.text, text.topLeft.x});
            return labels;
        };
        for (const ChartDrawing& chart : layout.charts) {
            // The widest value label has to decide the left edge for every chart. If each chart
            // made room for its own labels, the same day would fall on different x positions in
            // charts drawn one under the other.
            EXPECT_EQ(chart.plot.left, layout.charts[0].plot.left) << chart.header;
            EXPECT_EQ(chart.plot.width, layout.charts[0].plot.width) << chart.header;
            EXPECT_EQ(dateLabels(chart), dateLabels(layout.charts[0])) << chart.header;
            // Every value label still right of the chart's left edge, its plot after it.
            for (const TextItem& label : ValueLabels(chart)) {
                EXPECT_GE(label.topLeft.x, chart.bounds.left) << label.text;
                // Measured with the function the layout was given, so the label's right end is the
                // one the layout itself reckoned with.
                EXPECT_LE(label.topLeft.x + Measure(label.text, label.font).width, chart.plot.left) << label.text;
            }
        }
        EXPECT_FALSE(dateLabels(layout.charts[0]).empty());
    }
}

// A tick that falls on the plot's edge draws no grid line there: the grid, drawn after the frame,
// would paint it lighter.
TEST(ChartLayoutTest, NoGridLineLiesOnThePlotsFrame)
{
    // Reaches back farther than five years and two months, so the longest range still has rates at
    // its start when its last day is moved back.
    const std::vector<double> days = Weekdays(Monday - 2000, Monday);
    std::vector<Fixing> fixings;
    static std::vector<std::string> texts;
    texts.clear();
    texts.reserve(days.size());
    for (double day : days) {
        // std::to_string gives six decimals and the first six characters keep four of them, the
        // form the bank publishes: 5.000000 becomes "5.0000".
        texts.push_back(std::to_string(4.9 + 0.1 * std::sin(day / 30)).substr(0, 6));
        fixings.push_back({day, texts.back().c_str()});
    }
    RatesHistory history;
    history.dates = days;
    history.columns = {Column("EUR", days, fixings)};
    for (const HistoryRange range :
         {HistoryRange::OneMonth, HistoryRange::ThreeMonths, HistoryRange::OneYear, HistoryRange::FiveYears}) {
        // Moves the end of the range a day at a time over 63 days. The date ticks drift across the
        // plot as it moves, so week and month starts come to lie on or beside its left and right
        // edges, which a single date would hardly show.
        for (double lastDay = Monday - 62; lastDay <= Monday; ++lastDay) {
            const HistoryLayout layout = LayoutHistory(history, {range, lastDay, ""}, {680, 400}, Measure);
            ASSERT_FALSE(layout.charts.empty());
            const Rect& p = layout.charts[0].plot;
            for (const LineItem& line : layout.charts[0].lines) {
                // Grid lines have two points. Longer lines are the rate's own and may touch the
                // frame's rows and columns.
                if (line.points.size() != 2)
                    continue;
                const Point a = line.points[0], b = line.points[1];
                // The frame's far side is the plot's last pixel, left + width - 1, not left +
                // width. The same holds for the bottom one line further down.
                const bool onSide = a.x == b.x && (a.x == p.left || a.x == p.left + p.width - 1);
                const bool onTopOrBottom = a.y == b.y && (a.y == p.top || a.y == p.top + p.height - 1);
                EXPECT_FALSE(onSide || onTopOrBottom) << RangeCaption(range) << " to " << IsoDateText(lastDay)
                                                      << ": a line on the frame at " << a.x << "," << a.y;
            }
        }
    }
}

// Over five years some 1,300 weekdays share fewer than 300 pixel columns, so the line has to be
// thinned. The test rebuilds, column by column, the highest and lowest pixel of all fixings and of
// the line drawn, and asks that they agree while the number of points stays small.
TEST(ChartLayoutTest, TheLineKeepsEachPixelColumnsHighestAndLowestFixingWithAFewPointsAColumn)
{
    const std::vector<double> days = Weekdays(Monday - 1830, Monday);
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas can become because they capture nothing. i
        // counts from the newest day backwards.
        double (*value)(std::size_t i);
        bool fewerPoints;  // over five years: most columns' fixings on one pixel, fewer points than fixings
    };
    // One day at 6.0 beside one day at 4.0 on a flat 5.0: a thinning that kept every tenth fixing
    // or averaged a column would lose them. Only five years reach back 700 weekdays; over one year
    // this case is a flat line.
    const auto spikes = [](std::size_t i) { return i == 700 ? 6.0 : (i == 701 ? 4.0 : 5.0); };
    const Case cases[] = {
        {"a wave", [](std::size_t i) { return 4.9 + 0.2 * std::sin(i / 40.0); }, false},
        {"a one-day spike up and one down", spikes, true},
        {"a saw every other day", [](std::size_t i) { return i % 2 ? 5.1 : 4.9; }, false},
        {"flat", [](std::size_t) { return 5.0; }, true},
        {"rising", [](std::size_t i) { return 4.0 + i * 0.001; }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        texts.reserve(days.size());
        std::vector<Fixing> fixings;
        for (std::size_t i = 0; i < days.size(); ++i) {
            texts.push_back(FormatNumber(c.value(i), 4));
            fixings.push_back({days[i], texts.back().c_str()});
        }
        RatesHistory history;
        history.dates = days;
        history.columns = {Column("EUR", days, fixings)};
        for (const HistoryRange range : {HistoryRange::OneYear, HistoryRange::FiveYears}) {
            SCOPED_TRACE(std::string(c.name) + ", " + RangeCaption(range));
            // Narrow: a dozen fixings a column over five years.
            const HistoryLayout layout = Layout(history, range, {300, 300});
            ASSERT_EQ(layout.charts.size(), 1u);
            const ChartDrawing& chart = layout.charts[0];
            // Each fixing's point, as the pointer finds it, against the line's points, column by column.
            std::map<int, std::pair<int, int>> data, drawn;
            // emplace adds a column with its first y as both ends, or finds the one already there
            // and adds nothing. The widening after it is harmless for a new column and stretches
            // an old one, so each entry ends as the smallest and largest y seen at that x.
            auto widen = [](std::map<int, std::pair<int, int>>& columns, Point at) {
                const auto [place, added] = columns.emplace(at.x, std::pair{at.y, at.y});
                place->second = {std::min(place->second.first, at.y), std::max(place->second.second, at.y)};
            };
            for (const ChartSample& sample : chart.samples)
                widen(data, sample.at);
            std::size_t points = 0;
            for (const LineItem& line : chart.lines) {
                if (line.width != 2)
                    continue;  // the grid's
                // Counted anew for each line, so a rate drawn in several pieces may have up to
                // four points in a column for each piece. Four are enough to enter a column, touch
                // its highest and lowest pixel and leave it.
                std::map<int, int> perColumn;
                for (const Point& at : line.points) {
                    widen(drawn, at);
                    EXPECT_LE(++perColumn[at.x], 4) << "column " << at.x;
                }
                points += line.points.size();
            }
            // Equality works both ways: no column's peak is lost and no point is drawn where there
            // is no fixing.
            EXPECT_EQ(drawn, data);
            EXPECT_LE(points, 4u * static_cast<std::size_t>(chart.plot.width));
            if (range == HistoryRange::FiveYears && c.fewerPoints) {
                EXPECT_LT(points, chart.samples.size() / 2) << "more fixings than pixel columns";
            }
        }
    }
}

// The currency of the rates is named once for the whole window instead of once a chart. The second
// half covers charts with one fixing or none, where a note takes the place of the line.
TEST(ChartLayoutTest, TheUnitIsSaidOnceAndAChartWithoutAStoredRateSaysSo)
{
    const std::vector<double> days = {Monday, Monday - 1, Monday - 2};
    struct Case {
        const char* name;
        std::vector<HistoryColumn> columns;
        std::string unit;
        std::vector<std::string> plotTexts;  // what each chart says in its plot, "" for a line
    };
    const Case cases[] = {
        {"one unit each",
         {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 1, "4.9729"}}),
          Column("USD", days, {{Monday, "4.3000"}, {Monday - 1, "4.3100"}})},
         "Rates in RON per 1 unit",
         {"", ""}},
        {"HUF per 100",
         {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 1, "4.9729"}}),
          Column("HUF", days, {{Monday, "1.2745", 100}, {Monday - 1, "1.2811", 100}})},
         "Rates in RON per 1 unit, per 100 HUF",
         {"", ""}},
        // A failed fetch with nothing stored but the daily document: one fixing a currency.
        {"only the daily document",
         {Column("EUR", days, {{Monday, "5.3019"}}), Column("USD", days, {})},
         "Rates in RON per 1 unit",
         {ChartOneFixingText("2026-12-14"), ChartNothingStoredText()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RatesHistory history;
        history.dates = days;
        history.columns = c.columns;
        const HistoryLayout layout = Layout(history);
        std::vector<TextItem> all = layout.texts;
        for (const ChartDrawing& chart : layout.charts)
            all.insert(all.end(), chart.texts.begin(), chart.texts.end());
        // Counts over the window's own texts and every chart's together, so a unit repeated in a
        // chart's header would be found as well.
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [](const TextItem& t) { return t.text.find("RON") != std::string::npos; }),
                  1);
        EXPECT_TRUE(HasText(layout.texts, c.unit));
        ASSERT_EQ(layout.charts.size(), c.plotTexts.size());
        for (std::size_t i = 0; i < c.plotTexts.size(); ++i) {
            const ChartDrawing& chart = layout.charts[i];
            SCOPED_TRACE(chart.header);
            // An empty entry stands for a chart with a line, and such a chart is finished after
            // the check that follows. The others must show their note and nothing that would
            // suggest more data.
            const bool line = c.plotTexts[i].empty();
            EXPECT_EQ(
                std::any_of(chart.lines.begin(), chart.lines.end(), [](const LineItem& l) { return l.width == 2; }),
                line);
            if (line)
                continue;
            EXPECT_TRUE(HasText(chart.texts, c.plotTexts[i]));
            // No dot, no lowest and highest, no value labels for a rate that is not there.
            EXPECT_TRUE(chart.samples.empty());
            // The dots that mark fixings are small fills; rectangles of 10 pixels and more may be
            // there for other reasons and are let through.
            EXPECT_TRUE(std::none_of(chart.rects.begin(), chart.rects.end(),
                                     [&](const RectItem& r) { return r.rect.width < 10; }));
            EXPECT_TRUE(std::none_of(chart.texts.begin(), chart.texts.end(),
                                     [](const TextItem& t) { return t.text.rfind("low ", 0) == 0; }));
            EXPECT_TRUE(ValueLabels(chart).empty());
        }
    }
}

TEST(ChartLayoutTest, EachCurrencyHasItsOwnScaleAndItsFigures)
{
    // Newest first, as the store gives them; one weekend in between.
    const std::vector<double> days = {Monday, Monday - 3, Monday - 4, Monday - 5};
    RatesHistory history;
    history.dates = days;
    history.columns = {
        Column("EUR", days,
               {{Monday, "4.9750"}, {Monday - 3, "4.9729"}, {Monday - 4, "4.9801"}, {Monday - 5, "4.9612"}}),
        Column("XAU", days, {{Monday, "601.2300"}, {Monday - 3, "612.0000"}, {Monday - 4, "598.1000"}}),
    };
    const HistoryLayout layout = Layout(history);
    ASSERT_EQ(layout.charts.size(), 2u);
    const ChartDrawing& euro = layout.charts[0];
    const ChartDrawing& gold = layout.charts[1];
    EXPECT_TRUE(HasText(euro.texts, "EUR"));
    EXPECT_TRUE(HasText(euro.texts, "4.9750"));
    // The change is the newest fixing less the one before it, as a share of the one before. 4.9750
    // - 4.9729 = 0.0021, which is 0.042 % of 4.9729. For gold 601.23 - 612.00 = -10.77, or -1.76 %
    // of 612.
    EXPECT_TRUE(HasText(euro.texts, "\u25B2 +0.0021 (+0.04%)"));
    EXPECT_TRUE(HasText(euro.texts, "low 4.9612   high 4.9801"));
    EXPECT_TRUE(HasText(gold.texts, "\u25BC -10.7700 (-1.76%)"));
    EXPECT_LT(euro.scale.step, 0.1);
    EXPECT_GE(gold.scale.step, 1);
    // Stacked, each on the screen's client area.
    EXPECT_LE(euro.bounds.top + euro.bounds.height, gold.bounds.top);
    EXPECT_LE(gold.bounds.top + gold.bounds.height, layout.client.height);
    // Oldest on the left, every point inside its plot, the highest rate at the top.
    ASSERT_EQ(euro.samples.size(), 4u);
    for (std::size_t i = 1; i < euro.samples.size(); ++i)
        EXPECT_LT(euro.samples[i - 1].at.x, euro.samples[i].at.x);
    for (const ChartSample& sample : euro.samples)
        EXPECT_TRUE(Inside(sample.at, euro.plot));
    // Samples run oldest first although days run newest first: index 0 is Monday - 5 at 4.9612 and
    // index 1 is Monday - 4 at 4.9801. The higher rate has the smaller y, since pixels count
    // downwards.
    EXPECT_EQ(euro.samples[1].value, "4.9801");
    EXPECT_LT(euro.samples[1].at.y, euro.samples[0].at.y);
}

TEST(ChartLayoutTest, ADayWithoutARateLeavesAGapAndDaysBeforeTheRangeOnlyServeTheChange)
{
    std::vector<double> days;
    for (int i = 0; i < 8; ++i)
        days.push_back(Monday - i);
    days.push_back(Monday - 40);  // before the month shown
    RatesHistory history;
    history.dates = days;
    // Added on Monday - 5, missing on Monday - 2.
    history.columns = {Column("RSD", days,
                              {{Monday, "0.0425"},
                               {Monday - 1, "0.0424"},
                               {Monday - 3, "0.0426"},
                               {Monday - 4, "0.0423"},
                               {Monday - 5, "0.0421"}}),
                       Column("EUR", days, {{Monday, "4.9750"}, {Monday - 40, "4.9500"}})};
    const HistoryLayout layout = Layout(history);
    const ChartDrawing& dinar = layout.charts[0];
    // The number of points in each piece of the line. Monday - 5 to Monday - 3 is a piece of
    // three, Monday - 2 has no rate, and Monday - 1 and Monday are a piece of two. The pieces come
    // oldest first, and the days before the first rate add none.
    std::vector<std::size_t> runs;
    for (const LineItem& line : dinar.lines)
        if (line.width == 2)
            runs.push_back(line.points.size());
    EXPECT_EQ(runs, (std::vector<std::size_t>{3, 2}));
    EXPECT_EQ(dinar.samples.size(), 5u);

    // The euro's only fixing in the month draws no line and no dot: the chart says it is the only
    // one; the change counts from the one before the range.
    const ChartDrawing& euro = layout.charts[1];
    // The month shown starts at Monday - 29, so the fixing of Monday - 40 lies outside it and is
    // not drawn. It still serves the change: 4.9750 - 4.9500 = 0.0250, which is 0.51 % of 4.9500.
    EXPECT_TRUE(euro.samples.empty());
    EXPECT_TRUE(HasText(euro.texts, ChartOneFixingText(IsoDateText(Monday))));
    EXPECT_TRUE(HasText(euro.texts, "\u25B2 +0.0250 (+0.51%)"));
    EXPECT_TRUE(std::none_of(euro.texts.begin(), euro.texts.end(),
                             [](const TextItem& t) { return t.text.rfind("low ", 0) == 0; }));
    EXPECT_TRUE(std::none_of(euro.lines.begin(), euro.lines.end(), [](const LineItem& l) { return l.width == 2; }));
}

// The bank may publish a currency per 100 units and later per 1. Plotted as published, the line
// would fall from 1.2510 to 0.0125 in a day, so the chart divides every value by its multiplier
// when the multiplier changes inside the range.
TEST(ChartLayoutTest, AMultiplierChangeInsideTheRangePlotsPerUnitAndSaysSo)
{
    const std::vector<double> days = {Monday, Monday - 1, Monday - 2};
    RatesHistory history;
    history.dates = days;
    history.columns = {
        Column("HUF", days, {{Monday, "0.0125"}, {Monday - 1, "1.2510", 100}, {Monday - 2, "1.2490", 100}})};
    const ChartDrawing chart = Layout(history).charts[0];
    EXPECT_TRUE(chart.perUnit);
    EXPECT_EQ(chart.header, "HUF");
    EXPECT_TRUE(HasText(chart.texts, "per 1 HUF: the multiplier changed from 100 to 1 on 2026-12-14"));
    // The oldest fixing, 1.2490 per 100, is 0.012490 per unit. Dividing by 100 moves the four
    // published decimals to six, and without the two extra ones the change of 0.000010 in the next
    // check would read as zero.
    EXPECT_EQ(chart.samples[0].value, "0.012490");
    EXPECT_TRUE(HasText(chart.texts, "\u25BC -0.000010 (-0.08%)"));

    // Unchanged inside the range: the values as published, under the multiplier's header.
    history.columns = {Column("HUF", days, {{Monday, "1.2500", 100}, {Monday - 1, "1.2510", 100}})};
    const ChartDrawing published = Layout(history).charts[0];
    EXPECT_FALSE(published.perUnit);
    EXPECT_EQ(published.header, "100 HUF");
    EXPECT_EQ(published.samples[1].value, "1.2500");
}

// Every number and date a chart writes is in the user's language: English as the bank writes
// them, Romanian with a decimal comma, day.month.year and its own month names; one form each.
TEST(ChartLayoutTest, FiguresNotesAndAxesInTheUsersLanguage)
{
    // Monday - 60 is 15 October 2026, inside the three months drawn below. It sets the euro's
    // lowest value, 4.9500, and is the single fixing of the XAU chart.
    const std::vector<double> days = {Monday, Monday - 3, Monday - 4, Monday - 5, Monday - 60};
    RatesHistory history;
    history.dates = days;
    // Each column brings out other texts. EUR has its figures and change; HUF stops on Friday and
    // changes its multiplier, which gives both the last-fixing note and the per-unit note; XAU has
    // the note for a single fixing.
    history.columns = {
        Column("EUR", days,
               {{Monday, "4.9750"},
                {Monday - 3, "4.9729"},
                {Monday - 4, "4.9801"},
                {Monday - 5, "4.9612"},
                {Monday - 60, "4.9500"}}),
        Column("HUF", days, {{Monday - 3, "0.0125"}, {Monday - 4, "1.2510", 100}, {Monday - 5, "1.2490", 100}}),
        Column("XAU", days, {{Monday - 60, "601.2300"}}),
    };
    struct Case {
        Language language;
        std::vector<std::string> euro;  // texts of the EUR chart
        std::string sample;             // the second-oldest EUR fixing shown under the pointer
        std::vector<std::string> forint;
        std::string gold;
        std::string tick;  // a month on the time axis
    };
    const Case cases[] = {
        {Language::English,
         {"4.9750", "\u25B2 +0.0021 (+0.04%)", "low 4.9500   high 4.9801"},
         "4.9612",
         {"0.012500", "last fixing 2026-12-11", "per 1 HUF: the multiplier changed from 100 to 1 on 2026-12-11"},
         "Only the fixing of 2026-10-15 is stored for this period",
         "Nov 2026"},
        {Language::Romanian,
         {"4,9750", "\u25B2 +0,0021 (+0,04%)", "minim 4,9500   maxim 4,9801"},
         "4,9612",
         {"0,012500", "ultimul curs BNR 11.12.2026",
          "pentru 1 HUF: multiplicatorul s-a schimbat de la 100 la 1 pe 11.12.2026"},
         "Doar cursul BNR din 15.10.2026 este stocat pentru aceast\xc4\x83 perioad\xc4\x83",
         "nov 2026"},
    };
    // The language is shared by the whole process, and a failed ASSERT leaves the test at once.
    // Restoring it in a scope guard keeps the tests that follow in English on that path too.
    const ScopeExit english([] { UseLanguage(Language::English); });
    for (const Case& c : cases) {
        UseLanguage(c.language);
        SCOPED_TRACE(c.euro.front());
        const HistoryLayout layout = Layout(history, HistoryRange::ThreeMonths, {680, 600});
        ASSERT_EQ(layout.charts.size(), 3u);
        const ChartDrawing& euro = layout.charts[0];
        for (const std::string& text : c.euro)
            EXPECT_TRUE(HasText(euro.texts, text)) << text;
        EXPECT_EQ(euro.samples.at(1).value, c.sample);
        EXPECT_TRUE(HasText(euro.texts, c.tick)) << c.tick;
        for (const std::string& text : c.forint)
            EXPECT_TRUE(HasText(layout.charts[1].texts, text)) << text;
        EXPECT_TRUE(HasText(layout.charts[2].texts, c.gold)) << c.gold;
        // One number form: no value label with the other language's decimal mark.
        const char other = c.language == Language::Romanian ? '.' : ',';
        for (const ChartDrawing& chart : layout.charts) {
            for (const TextItem& text : chart.texts) {
                const bool number =
                    !text.text.empty() && text.text.find_first_not_of("0123456789.,+-") == std::string::npos;
                if (number) {
                    EXPECT_EQ(text.text.find(other), std::string::npos) << text.text;
                }
            }
        }
    }
}

TEST(ChartLayoutTest, DateTicksAreTheFinestRoundDatesWhoseLabelsFit)
{
    // labelsThatFit is the most labels the axis has room for. Seven days with room for ten get a
    // label each. Thirty days with room for five get the five Mondays. A year with room for four
    // cannot show its twelve months and takes the four quarters.
    struct Case {
        double firstDay;
        double lastDay;
        int labelsThatFit;
        std::vector<std::string> labels;
    } cases[] = {
        {Monday - 7, Monday - 1, 10, {"7 Dec", "8 Dec", "9 Dec", "10 Dec", "11 Dec", "12 Dec", "13 Dec"}},
        // Weeks start on Mondays, whatever day the range starts on (a Sunday here).
        {Monday - 29, Monday, 5, {"16 Nov", "23 Nov", "30 Nov", "7 Dec", "14 Dec"}},
        // Quarters start in January, April, July and October.
        {Monday - 364, Monday, 4, {"Jan 2026", "Apr 2026", "Jul 2026", "Oct 2026"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> labels;
        for (const DateTick& tick : DateTicks(c.firstDay, c.lastDay, c.labelsThatFit))
            labels.push_back(tick.label);
        EXPECT_EQ(labels, c.labels) << IsoDateText(c.firstDay) << " with " << c.labelsThatFit;
    }
}

TEST(ChartLayoutTest, TheRangeDecidesWhichDaysShowAndTheDateTicksAreRound)
{
    // A fixing every seventh day, 261 of them, from Monday back to Monday - 1820. The expected
    // counts follow from how far each range reaches: one month takes offsets 0 to 28, five
    // fixings; three months 0 to 84, thirteen; one year 0 to 364, fifty-three; five years take
    // them all.
    std::vector<double> days;
    for (int i = 0; i < 1826; i += 7)
        days.push_back(Monday - i);
    RatesHistory history;
    history.dates = days;
    std::vector<Fixing> fixings;
    std::vector<std::string> texts;
    // Reserved before the loop because the fixings point into these strings.
    texts.reserve(days.size());
    for (double day : days) {
        texts.push_back(FormatNumber(4.5 + (Monday - day) / 10000, 4));
        fixings.push_back({day, texts.back().c_str()});
    }
    history.columns = {Column("EUR", days, fixings)};
    struct Case {
        HistoryRange range;
        std::size_t samples;
        const char* tick;  // one of the time axis's labels
    } cases[] = {
        {HistoryRange::OneMonth, 5, "14 Dec"},
        {HistoryRange::ThreeMonths, 13, "Nov 2026"},
        {HistoryRange::OneYear, 53, "Jul 2026"},
        {HistoryRange::FiveYears, 261, "2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RangeCaption(c.range));
        const ChartDrawing chart = Layout(history, c.range).charts[0];
        EXPECT_EQ(chart.samples.size(), c.samples);
        EXPECT_TRUE(HasText(chart.texts, c.tick));
        // The last date label is the one at risk: its tick may stand near the plot's right edge,
        // and the text must still end inside the chart.
        for (const TextItem& text : chart.texts)
            EXPECT_LE(text.topLeft.x + Measure(text.text, text.font).width, chart.bounds.left + chart.bounds.width)
                << text.text;
    }
}

// Runs the same history through a wide and a narrow window with a long status text. At 680 pixels
// the whole status and the short unit fit side by side; at 420 the status is shortened and the
// short unit is gone.
TEST(ChartLayoutTest, EveryTextLiesInsideTheWindowAndTheStatusIsCutToFit)
{
    const std::vector<double> days = {Monday, Monday - 1};
    RatesHistory history;
    history.dates = days;
    history.columns = {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 1, "4.9729"}})};
    for (int width : {680, 420}) {
        SCOPED_TRACE(width);
        const HistoryLayout layout = LayoutHistory(
            history, {HistoryRange::OneMonth, Monday, FetchFailedShowingStoredText()}, {width, 300}, Measure);
        std::vector<TextItem> texts = layout.texts;
        texts.insert(texts.end(), layout.charts[0].texts.begin(), layout.charts[0].texts.end());
        for (const TextItem& text : texts) {
            EXPECT_GE(text.topLeft.x, 0) << text.text;
            EXPECT_LE(text.topLeft.x + Measure(text.text, text.font).width, width) << text.text;
        }
        // Relies on the order of the layout's own texts: the status comes last and the unit right
        // before it. A text added after them would have to move these indices.
        const std::string status = layout.texts.back().text;
        EXPECT_EQ(status == FetchFailedShowingStoredText(), width == 680) << status;
        // The unit beside it in its short form where there is room, never under it; else not at all.
        const TextItem& unit = layout.texts[layout.texts.size() - 2];
        EXPECT_EQ(unit.text == HistoryShortUnitText(), width == 680) << unit.text;
        if (unit.text == HistoryShortUnitText()) {
            EXPECT_LT(unit.topLeft.x + Measure(unit.text, unit.font).width, layout.texts.back().topLeft.x);
        }
    }
}

TEST(ChartLayoutTest, ThePointerFindsTheNearestFixingOfTheChartUnderIt)
{
    const std::vector<double> days = {Monday, Monday - 7, Monday - 14};
    RatesHistory history;
    history.dates = days;
    history.columns = {Column("EUR", days, {{Monday, "4.97"}, {Monday - 7, "4.96"}, {Monday - 14, "4.95"}}),
                       Column("USD", days, {{Monday, "4.30"}, {Monday - 14, "4.31"}})};
    const HistoryLayout layout = Layout(history);
    const ChartDrawing& euro = layout.charts[0];
    // A height inside the plot but away from the line: the lookup goes by the pointer's x within
    // the plot, and the pointer need not touch the line.
    const int y = euro.plot.top + 5;
    const int middle = euro.samples[1].at.x;
    // chart is empty where no fixing is expected, and sample then has no meaning. Sample numbers
    // count a chart's own fixings, oldest first: for EUR 1 is Monday - 7, while USD has no rate
    // that day and its 0 and 1 are Monday - 14 and Monday.
    struct Case {
        Point at;
        std::optional<std::size_t> chart;
        std::size_t sample;
    } cases[] = {
        {{middle, y}, 0, 1},
        {{middle - 3, y}, 0, 1},
        {{euro.samples[0].at.x + 1, y}, 0, 0},
        {{euro.plot.left + euro.plot.width - 1, y}, 0, 2},
        {{middle, layout.charts[1].plot.top + 3}, 1, 0},  // USD has no rate that week: the nearer one
        {{middle, euro.bounds.top}, std::nullopt, 0},     // on the figures, not the plot
        {{2, 2}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const std::optional<Hover> hover = LookupPointer(layout, c.at);
        ASSERT_EQ(hover.has_value(), c.chart.has_value());
        if (!hover)
            continue;
        EXPECT_EQ(hover->chart, *c.chart);
        EXPECT_EQ(hover->sample, c.sample);
    }
}

// Weekdays from first to last, newest first, as the store gives them.

// Ten currencies, every weekday of five years: what a user with many currencies chose.
RatesHistory TenCurrencies(const std::vector<double>& days)
{
    // Currency c swings by 5 % around c + 1, so EUR lies near 1 and JPY near 10, and each starts
    // at another point of its wave. The charts thus differ in scale and shape. EUR comes first and
    // JPY last, which the scrolling tests use as the two ends.
    static const char* const codes[] = {"EUR", "USD", "GBP", "CHF", "HUF", "PLN", "CZK", "SEK", "XAU", "JPY"};
    static std::vector<std::string> texts;
    texts.clear();
    // Room for ten texts a day, all that the loops add, so the strings stay in place while fixings
    // point to them.
    texts.reserve(days.size() * 10);
    RatesHistory history;
    history.dates = days;
    for (int c = 0; c < 10; ++c) {
        std::vector<Fixing> fixings;
        for (double day : days) {
            texts.push_back(FormatNumber((c + 1) * (1 + 0.05 * std::sin(day / 40.0 + c)), 4));
            fixings.push_back({day, texts.back().c_str()});
        }
        history.columns.push_back(Column(codes[c], days, fixings));
    }
    return history;
}

// Ten charts at their least height are taller than the screen, so the window takes what the work
// area allows and scrolls the rest. The test goes through the top position, the end position and a
// window of three charts that needs no scrolling.
TEST(ChartLayoutTest, ManyChartsScrollAtTheirMinimumHeightAndTheirLabelsKeepApart)
{
    const RatesHistory history = TenCurrencies(Weekdays(Monday - 40, Monday));
    // 1366 x 768 with a task bar: what the window gets.
    const Size client = PreferredClientSize(10, {0, 0, 1366, 738}, 1.0);
    EXPECT_LE(client.height, 738 - 30);
    EXPECT_LE(client.width, 1366);
    HistoryView view{HistoryRange::OneMonth, Monday, ""};
    const HistoryLayout top = LayoutHistory(history, view, client, Measure);
    ASSERT_EQ(top.charts.size(), 10u);
    EXPECT_GT(top.maxScroll, 0);
    ASSERT_TRUE(top.scrollTrack.has_value());
    for (const ChartDrawing& chart : top.charts) {
        SCOPED_TRACE(chart.header);
        EXPECT_GE(chart.bounds.height, 100);
        // The value labels, at least two lines of text apart.
        std::vector<int> tops;
        // Value labels are picked by their 11-pixel font and their place left of the plot, which
        // leaves the header and the dates out. Their distance is taken without sign, so their
        // order does not matter.
        for (const TextItem& text : chart.texts)
            if (text.font.pixelHeight == 11 && text.topLeft.x < chart.plot.left)
                tops.push_back(text.topLeft.y);
        ASSERT_GE(tops.size(), 2u);
        for (std::size_t i = 1; i < tops.size(); ++i)
            EXPECT_GE(std::abs(tops[i] - tops[i - 1]), 2 * 14);
        // The track takes its width from the charts: they end left of it and are not covered by
        // it.
        EXPECT_LE(chart.bounds.left + chart.bounds.width, top.scrollTrack->left);
    }
    // A few charts in their preferred size: nothing to scroll.
    RatesHistory few = history;
    few.columns.resize(3);
    for (double scale : {1.0, 1.5, 2.0}) {
        view.scale = scale;
        const HistoryLayout fits = LayoutHistory(few, view, PreferredClientSize(3, {0, 0, 3000, 3000}, scale), Measure);
        EXPECT_EQ(fits.maxScroll, 0) << scale;
        EXPECT_FALSE(fits.scrollTrack.has_value());
    }
    view.scale = 1;
    // Scrolled to the end: the last chart lies wholly under the top bar, inside the window.
    view.scroll = 100000;
    const HistoryLayout end = LayoutHistory(history, view, client, Measure);
    EXPECT_EQ(end.scroll, end.maxScroll);
    const ChartDrawing& last = end.charts.back();
    EXPECT_GE(last.bounds.top, end.chartsTop);
    EXPECT_LE(last.bounds.top + last.bounds.height, client.height);
    // Scrolling moves the charts by exactly the scroll amount and changes nothing else in their
    // place.
    EXPECT_EQ(end.charts[0].bounds.top, top.charts[0].bounds.top - end.scroll);
    // The pointer over the top bar finds no chart scrolled under it.
    EXPECT_FALSE(LookupPointer(end, {client.width / 2, end.chartsTop - 1}).has_value());
}

// A break in the line depends on how long the fixings are missing. A year without any must split
// it, while the days around weekends and holidays must not, although they are missing from the
// dates in the same way.
TEST(ChartLayoutTest, AMissingStretchBreaksTheLineAndAnEndedCurrencySaysWhenItEnded)
{
    // Five years of weekdays without 2025, and a currency that ended on the last day of 2025.
    std::vector<double> days;
    for (double day : Weekdays(Monday - 1825, Monday))
        if (DecodeDate(day).year != 2025)
            days.push_back(day);
    // The lev's last fixing is on 31 December 2024, the day before the year taken out. Its chart
    // therefore ends well before the newest date and has to say so.
    const double lastOfTheLev = EncodeDate(2024, 12, 31);
    std::vector<Fixing> euro;
    std::vector<Fixing> lev;
    for (double day : days) {
        euro.push_back({day, "4.9750"});
        if (day <= lastOfTheLev)
            lev.push_back({day, "2.5432"});
    }
    RatesHistory history;
    history.dates = days;
    history.columns = {Column("EUR", days, euro), Column("BGN", days, lev)};
    const HistoryLayout layout = Layout(history, HistoryRange::FiveYears, {680, 500});
    std::size_t runs = 0;
    // The comparison adds 1 for each line of width 2, the rate's own, and 0 for the grid's.
    for (const LineItem& line : layout.charts[0].lines)
        runs += line.width == 2;
    EXPECT_EQ(runs, 2u) << "a year without fixings is no flat line";
    EXPECT_TRUE(HasText(layout.charts[1].texts, "last fixing 2024-12-31"));
    // The euro's last fixing is the newest date of the range, so a note about it would tell
    // nothing.
    EXPECT_FALSE(HasText(layout.charts[0].texts, "last fixing 2026-12-14"));

    // Weekends and the bank's holidays are no gap: New Year 2026 (1, 2, 6 and 7 January).
    std::vector<double> winter;
    for (double day : Weekdays(EncodeDate(2025, 12, 20), EncodeDate(2026, 1, 12))) {
        const CalendarDate date = DecodeDate(day);
        // Leaves out 1, 2, 6 and 7 January and 25 and 26 December. Together with the weekends the
        // longest steps are from 24 to 29 December and from 31 December to 5 January, five days
        // each, and the line must run across both.
        if (!(date.month == 1 && (date.day <= 2 || date.day == 6 || date.day == 7)) &&
            !(date.month == 12 && (date.day == 25 || date.day == 26)))
            winter.push_back(day);
    }
    std::vector<Fixing> rates;
    for (double day : winter)
        rates.push_back({day, "5.0000"});
    RatesHistory holidays;
    holidays.dates = winter;
    holidays.columns = {Column("EUR", winter, rates)};
    const HistoryLayout month =
        LayoutHistory(holidays, {HistoryRange::OneMonth, EncodeDate(2026, 1, 12), ""}, {680, 300}, Measure);
    runs = 0;
    for (const LineItem& line : month.charts[0].lines)
        runs += line.width == 2;
    EXPECT_EQ(runs, 1u);
}

TEST(ChartLayoutTest, NothingStoredIsToldFromNothingChosen)
{
    RatesHistory empty;
    // currenciesChosen keeps its default at first, and the window then says that nothing is
    // stored. With it false the same empty history gives the hint to choose currencies instead.
    HistoryView view{HistoryRange::OneMonth, Monday, ""};
    EXPECT_TRUE(HasText(LayoutHistory(empty, view, {680, 300}, Measure).texts, HistoryNothingStoredText()));
    view.currenciesChosen = false;
    EXPECT_TRUE(HasText(LayoutHistory(empty, view, {680, 300}, Measure).texts, HistoryNoCurrenciesText()));
}

TEST(ChartLayoutTest, AtAHigherDpiEverythingGrowsByTheSameFactor)
{
    const RatesHistory history = TenCurrencies(Weekdays(Monday - 40, Monday));
    const Size normal = PreferredClientSize(2, {0, 0, 3000, 3000}, 1.0);
    const Size large = PreferredClientSize(2, {0, 0, 3000, 3000}, 1.5);
    // 680 * 3 / 2 is exact, while the height is a sum of parts that are each rounded, so two
    // pixels of difference are allowed.
    EXPECT_EQ(large.width, normal.width * 3 / 2);
    EXPECT_NEAR(large.height, normal.height * 1.5, 2);
    HistoryView view{HistoryRange::OneMonth, Monday, ""};
    view.scale = 1.5;
    const HistoryLayout layout = LayoutHistory(history, view, large, Measure);
    // Each is the size at normal scale times 1.5: 34 gives 51 for the top bar, 24 gives 36 for a
    // button and 14 gives 21 for a chart's header.
    EXPECT_EQ(layout.chartsTop, 51);
    EXPECT_EQ(layout.buttons[0].bounds.height, 36);
    EXPECT_TRUE(std::any_of(layout.charts[0].texts.begin(), layout.charts[0].texts.end(),
                            [](const TextItem& t) { return t.text == "EUR" && t.font.pixelHeight == 21; }));
}

// A source with what the tests put in it; the fetch adds what fetched holds.
class FakeHistorySource : public HistorySource {
public:
    double Today() override { return Monday; }
    bool CurrenciesChosen() override { return chosen; }
    // Notes the days asked for and hands back the whole history whatever they are. The range is
    // thus checked through reads, while picking the days to draw stays with the window.
    RatesHistory Stored(double firstDay, double lastDay) override
    {
        reads.push_back({firstDay, lastDay});
        return stored;
    }
    // Counts the job when it is made, not when it runs, so a test can tell a fetch that was
    // started from one that is waiting its turn. The job keeps a pointer to this source, which
    // must live until the job has run.
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        ++jobs;
        return [this] {
            // New data goes into stored, as a real fetch would leave it, and the window has to
            // read again to see it. This happens even with fetchWorks false, which allows a fetch
            // that brings something and still fails for some years.
            if (fetched)
                stored = *fetched;
            // The second field lists the years that could not be fetched. The window turns 2025
            // and 2026 into "Could not fetch 2025-2026.".
            return HistoryFetch{{}, fetchWorks ? std::vector<int>{} : std::vector<int>{2025, 2026}, {}};
        };
    }

    RatesHistory stored;
    // Left empty, a fetch changes nothing that is stored.
    std::optional<RatesHistory> fetched;
    bool fetchWorks = true;
    bool chosen = true;
    int jobs = 0;
    std::vector<std::pair<double, double>> reads;
    bool SaveFile(const std::string& path, const std::string& bytes) override
    {
        // Recorded even when saveWorks is false: the attempt is noted and the caller is told that
        // it failed.
        saved.push_back({path, bytes});
        return saveWorks;
    }
    std::vector<std::pair<std::string, std::string>> saved;
    bool saveWorks = true;
};

// One window on a fake toolkit and a fake source. Background work waits until a test calls
// RunBackgroundWork, so the state during a fetch and the state after it can be looked at
// separately.
class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest()
    {
        toolkit.SetTitle("Pelivar");
        const std::vector<double> days = {Monday - 3};
        source.stored.dates = days;
        source.stored.columns = {Column("EUR", days, {{Monday - 3, "4.9729"}})};
    }
    FakeDrawnWindow& Window() { return toolkit.DrawnWindowAt(); }
    bool Shows(const std::string& text)
    {
        // Painted anew before looking, so the answer reflects the window's present state and not
        // the last paint. Texts are compared whole.
        Window().Paint();
        const std::vector<std::string> texts = Window().Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    FakeToolkit toolkit;
    FakeHistorySource source;
    // Declared last because it holds on to the toolkit and the source: members are destroyed in
    // reverse order, so the window goes before both.
    HistoryWindow window{toolkit, source};
};

TEST_F(HistoryWindowTest, OpensAtOnceWithWhatIsStoredAndFillsInWhenTheFetchIsBack)
{
    const std::vector<double> days = {Monday, Monday - 3};
    RatesHistory fresh;
    fresh.dates = days;
    fresh.columns = {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 3, "4.9729"}})};
    source.fetched = fresh;

    window.Open();
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Window().title, "Pelivar - History");
    EXPECT_GT(Window().clientSize.height, 0);
    EXPECT_TRUE(Shows("4.9729"));
    EXPECT_TRUE(Shows(FetchingNewestRatesText()));
    // The fetch is queued and has not run. The 4.9729 seen above therefore comes from the store
    // alone, which shows that opening does not wait for the web.
    EXPECT_EQ(toolkit.BackgroundWaiting(), 1u);

    // Kept from before the job so that the next check sees a repaint asked for by the fetch's end
    // and not one from opening.
    const int repaints = Window().repaintsAsked;
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_GT(Window().repaintsAsked, repaints);
    EXPECT_TRUE(Shows("4.9750"));
    EXPECT_TRUE(Shows("\u25B2 +0.0021 (+0.04%)"));
    EXPECT_FALSE(Shows(FetchingNewestRatesText()));
    // The month, and two weeks before it for the change.
    ASSERT_FALSE(source.reads.empty());
    // The month shown is 30 days, Monday - 29 to Monday. The last read is the one after the fetch,
    // and it must ask for the same days as the first would.
    EXPECT_EQ(source.reads.back(), std::make_pair(Monday - 29 - 14, Monday));
}

// Export writes the range shown, through the platform's save dialog, as CSV in the user's
// language's dialect; cancelled, it writes nothing; a file it cannot write is reported.
TEST_F(HistoryWindowTest, ExportWritesTheRangeShownAsCsv)
{
    // Two fixings in the month, one before it that only serves the first change.
    const std::vector<double> days = {Monday, Monday - 3, Monday - 40};
    source.stored.dates = days;
    source.stored.columns = {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 3, "4.9729"}, {Monday - 40, "4.9700"}}),
                             Column("HUF", days, {{Monday, "1.3440", 100}})};
    window.Open();
    toolkit.RunBackgroundWork();
    Window().Paint();
    // Repeats the window's layout with its own client size and its own text measure to learn where
    // the Export button lies. The fetch has succeeded, so the empty status given here matches what
    // the window shows.
    const HistoryLayout layout =
        LayoutHistory(source.stored, {HistoryRange::OneMonth, Monday, ""}, Window().clientSize,
                      [&](const std::string& t, const Font& f) { return Window().TextSize(t, f); });
    ASSERT_TRUE(layout.exportButton);
    EXPECT_TRUE(Shows("Export\xe2\x80\xa6"));
    const Point button{layout.exportButton->left + layout.exportButton->width / 2,
                       layout.exportButton->top + layout.exportButton->height / 2};

    // Cancelled.
    Window().Click(button);
    // No answer is set in saveAnswers, which the fake dialog takes as cancelled. The request
    // itself is still recorded, so the suggested name and the file kind can be checked.
    ASSERT_EQ(toolkit.saveRequests.size(), 1u);
    EXPECT_EQ(toolkit.saveRequests[0].suggestedName, "pelivar-rates-2026-12-14.csv");
    EXPECT_EQ(toolkit.saveRequests[0].extension, "csv");
    EXPECT_EQ(toolkit.saveRequests[0].kindName, "CSV files");
    EXPECT_TRUE(source.saved.empty());

    struct Case {
        Language language;
        std::string csv;
    };
    // The forint has no fixing on Friday and its field stays empty, with the separator before it
    // kept. The fixing of Monday - 40 has no row. In Romanian the comma is the decimal mark, so
    // fields are parted by semicolons, while the dates keep the year-month-day form in both.
    const Case cases[] = {
        {Language::English, "date,EUR,100 HUF\r\n2026-12-14,4.9750,1.3440\r\n2026-12-11,4.9729,\r\n"},
        {Language::Romanian, "date;EUR;100 HUF\r\n2026-12-14;4,9750;1,3440\r\n2026-12-11;4,9729;\r\n"},
    };
    const Language before = CurrentLanguage();
    for (const Case& c : cases) {
        UseLanguage(c.language);
        toolkit.saveAnswers = {"/home/ana/curs.csv"};
        Window().Click(button);
        ASSERT_FALSE(source.saved.empty());
        EXPECT_EQ(source.saved.back().first, "/home/ana/curs.csv");
        EXPECT_EQ(source.saved.back().second, c.csv);
    }
    UseLanguage(before);

    // The store now refuses to write, and the message has to name the path the user chose.
    source.saveWorks = false;
    toolkit.saveAnswers = {"/nowhere/curs.csv"};
    Window().Click(button);
    ASSERT_FALSE(toolkit.errorReports.empty());
    EXPECT_EQ(toolkit.errorReports.back(), "Unable to write to /nowhere/curs.csv.");
}

TEST_F(HistoryWindowTest, AFailedFetchSaysSoAndKeepsWhatWasStored)
{
    source.fetchWorks = false;
    window.Open();
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(Shows(HistoryYearsFailedText({2025, 2026})));
    EXPECT_TRUE(Shows("4.9729"));
    // Opening again tries again.
    window.Open();
    // A second Open on a window that is already visible starts a new fetch and shows the window
    // again instead of making another one.
    EXPECT_EQ(source.jobs, 2);
    EXPECT_EQ(Window().shows, 2);
}

TEST_F(HistoryWindowTest, FixingsTheFetchCouldNotBringAreSaid)
{
    // Stored up to Friday 4 December and on Monday 14 December; what is stored answers for the
    // days to the 4th only, and the bank has published the 14th's.
    const std::vector<double> days = {Monday, Monday - 10};
    RatesHistory holed;
    holed.dates = days;
    holed.columns = {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 10, "4.9729"}})};
    // The store vouches for the days up to Friday 4 December, and the bank has published up to
    // Monday the 14th. Of the days between, the weekends have no fixings and the 14th itself is
    // stored, which leaves the weekdays from 7 to 11 December for the message.
    holed.answered = {{WholeDay(Monday - 300), WholeDay(Monday - 10)}};
    holed.newestPublished = WholeDay(Monday);
    source.fetched = holed;
    window.Open();
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(Shows("Not stored yet: 2026-12-07 to 2026-12-11"));
    EXPECT_TRUE(Shows("4.9750"));
}

TEST_F(HistoryWindowTest, ARangeButtonReadsThatRangeAndAChoiceDuringAFetchFetchesAfterIt)
{
    window.Open();
    Window().Paint();
    // Laid out for the year, although the window still shows the month, just to find the button.
    // Index 2 is the one-year button, after one month and three months.
    const HistoryLayout layout =
        LayoutHistory(source.stored, {HistoryRange::OneYear, Monday, ""}, Window().clientSize,
                      [&](const std::string& t, const Font& f) { return Window().TextSize(t, f); });
    const Rect year = layout.buttons[2].bounds;
    Window().Click({year.left + year.width / 2, year.top + year.height / 2});
    EXPECT_EQ(window.Range(), HistoryRange::OneYear);
    // A year shown is 365 days, so it starts at Monday - 364, and the same two weeks before it are
    // read for the change. This read happens at the click, before any fetch for the year.
    EXPECT_EQ(source.reads.back().first, Monday - 364 - 14);
    // The first fetch still runs: the year's waits for it.
    EXPECT_EQ(source.jobs, 1);
    // The first run ends the month's fetch, and the window then queues the one for the year, which
    // makes the second job. It takes another run to carry it out, after which nothing is waiting.
    toolkit.RunBackgroundWork();
    EXPECT_EQ(source.jobs, 2);
    toolkit.RunBackgroundWork();
    EXPECT_EQ(toolkit.BackgroundWaiting(), 0u);
}

TEST_F(HistoryWindowTest, HoveringShowsTheDateAndTheValueUnderThePointer)
{
    // Two fixings weeks apart: each a dot of its own, the newer one drawn last.
    const std::vector<double> days = {Monday - 3, Monday - 24};
    source.stored.dates = days;
    source.stored.columns = {Column("EUR", days, {{Monday - 3, "4.9729"}, {Monday - 24, "4.9700"}})};
    window.Open();
    toolkit.RunBackgroundWork();
    Window().Paint();
    // Searches from the end of the paint for a fill 5 pixels wide, the size of a dot, which finds
    // the newer fixing. Adding 2 to its corner gives its centre.
    const auto dot = std::find_if(Window().painted.rbegin(), Window().painted.rend(), [](const DrawnPrimitive& p) {
        return p.kind == DrawnPrimitive::Kind::Fill && p.rect.width == 5;
    });
    ASSERT_NE(dot, Window().painted.rend());
    Window().MovePointer(Point{dot->rect.left + 2, dot->rect.top + 2});
    EXPECT_TRUE(Shows("2026-12-11   4.9729"));
    // No point stands for a pointer that has left the window; the readout must go away with it.
    Window().MovePointer(std::nullopt);
    EXPECT_FALSE(Shows("2026-12-11   4.9729"));
}

// The readout under the pointer and the status line in Romanian: day.month.year and a comma.
TEST_F(HistoryWindowTest, TheReadoutAndTheStatusInRomanian)
{
    // Set before the window opens, so that the status, the dates and the figures are all made in
    // Romanian. The guard on the next line brings English back however the test ends.
    UseLanguage(Language::Romanian);
    const ScopeExit english([] { UseLanguage(Language::English); });
    const std::vector<double> days = {Monday, Monday - 10, Monday - 24};
    RatesHistory holed;
    holed.dates = days;
    holed.columns = {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 10, "4.9729"}, {Monday - 24, "4.9700"}})};
    // The same hole as in the English test: answered to 4 December and published to the 14th, with
    // 7 to 11 December missing.
    holed.answered = {{WholeDay(Monday - 300), WholeDay(Monday - 10)}};
    holed.newestPublished = WholeDay(Monday);
    source.fetched = holed;
    window.Open();
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(Shows("\xc3\x8enc\xc4\x83 nestocat: 07.12.2026 \xe2\x80\x93 11.12.2026")) << "the status line";
    Window().Paint();
    const auto dot = std::find_if(Window().painted.rbegin(), Window().painted.rend(), [](const DrawnPrimitive& p) {
        return p.kind == DrawnPrimitive::Kind::Fill && p.rect.width == 5;
    });
    ASSERT_NE(dot, Window().painted.rend());
    Window().MovePointer(Point{dot->rect.left + 2, dot->rect.top + 2});
    EXPECT_TRUE(Shows("14.12.2026   4,9750"));
}

TEST_F(HistoryWindowTest, AFetchThatEndsAfterTheWindowIsGoneChangesNothing)
{
    // A second window, apart from the fixture's own, so that it can be destroyed with its fetch
    // still waiting. The job counts as run because the toolkit does carry it out; the part that
    // would update the window has to notice that the window is gone.
    auto gone = std::make_unique<HistoryWindow>(toolkit, source);
    gone->Open();
    gone.reset();
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);  // its done part finds no window and does nothing
}

TEST_F(HistoryWindowTest, AFailedFetchOffersToTryAgain)
{
    source.fetchWorks = false;
    window.Open();
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(Shows("Could not fetch 2025-2026."));
    // Finds the button by its painted text. Two pixels inside the text's corner is well within the
    // button around it.
    const auto button = std::find_if(Window().painted.begin(), Window().painted.end(), [](const DrawnPrimitive& p) {
        return p.kind == DrawnPrimitive::Kind::Text && p.text == HistoryTryAgainText();
    });
    ASSERT_NE(button, Window().painted.end());
    source.fetchWorks = true;
    Window().Click({button->at.x + 2, button->at.y + 2});
    // The job counter rises at the click. While the new fetch waits, the button is hidden and the
    // fetching text stands in its place, so a second click cannot start another.
    EXPECT_EQ(source.jobs, 2);
    EXPECT_TRUE(Shows(FetchingNewestRatesText()));
    EXPECT_FALSE(Shows(HistoryTryAgainText()));
    toolkit.RunBackgroundWork();
    EXPECT_FALSE(Shows("Could not fetch 2025-2026."));
}

TEST_F(HistoryWindowTest, AWindowOpenedWithNothingStoredSaysSoAndGrowsWhenTheRatesCome)
{
    source.stored = {};
    source.fetched = TenCurrencies(Weekdays(Monday - 40, Monday));
    // The second rectangle is the work area, 30 pixels shorter than the screen. The window may
    // grow to it and no farther.
    toolkit.screens = {{{0, 0, 1366, 768}, {0, 0, 1366, 738}}};
    window.Open();
    EXPECT_TRUE(Shows(HistoryNothingStoredText()));
    EXPECT_FALSE(Shows(HistoryNoCurrenciesText()));
    const Size empty = Window().clientSize;
    toolkit.RunBackgroundWork();
    EXPECT_GT(Window().clientSize.height, empty.height);
    EXPECT_LE(Window().clientSize.height, 738);
    EXPECT_TRUE(Shows("EUR"));

    // Ten charts do not fit: the wheel scrolls them, as far as the last one and no farther.
    auto topOf = [&](const std::string& text) {
        Window().Paint();
        for (const DrawnPrimitive& p : Window().painted)
            if (p.kind == DrawnPrimitive::Kind::Text && p.text == text)
                return p.at.y;
        return -1;
    };
    const int euro = topOf("EUR");
    EXPECT_EQ(topOf("JPY"), -1) << "below the window's edge";
    Window().Wheel(-1);
    // One notch of the wheel moves the charts by 60 pixels, and turning it towards the user moves
    // them up.
    EXPECT_EQ(topOf("EUR"), euro - 60);
    Window().Wheel(-100);
    const int end = topOf("JPY");
    EXPECT_GT(end, 0);
    // The last chart's header stands at least 100 pixels above the bottom edge, the least height a
    // chart has, so the whole chart is in sight.
    EXPECT_LT(end, Window().clientSize.height - 100);
    Window().Wheel(-1);
    EXPECT_EQ(topOf("JPY"), end) << "no farther than the last chart";
    Window().Wheel(100);
    EXPECT_EQ(topOf("EUR"), euro);
    EXPECT_EQ(topOf("JPY"), -1);
}

TEST_F(HistoryWindowTest, DrawnAtTheDpiOfTheScreenItOpensOn)
{
    // 144 dots an inch against the usual 96 is a scale of 1.5. The width 680 becomes 1020 and the
    // header's 14 pixels become 21.
    toolkit.screens = {{{0, 0, 3000, 2000}, {0, 0, 3000, 1960}, 144}};
    window.Open();
    EXPECT_EQ(Window().clientSize.width, 680 * 3 / 2);
    Window().Paint();
    const auto euro = std::find_if(Window().painted.begin(), Window().painted.end(), [](const DrawnPrimitive& p) {
        return p.kind == DrawnPrimitive::Kind::Text && p.text == "EUR";
    });
    ASSERT_NE(euro, Window().painted.end());
    EXPECT_EQ(euro->font.pixelHeight, 21);
}

// The ratio is (lighter + 0.05) / (darker + 0.05) with relative luminances from 0 to 1. Black and
// white give 1.05 / 0.05 = 21 and two equal colours give 1. Since the lighter one goes on top
// whichever comes first, both orders are checked.
TEST(ChartColorsTest, ContrastIsCountedAsTheAccessibilityGuidelinesDo)
{
    struct Case {
        Color a, b;
        double ratio;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21},         {{255, 255, 255}, {255, 255, 255}, 1},
        {{190, 190, 190}, {255, 255, 255}, 1.86},  // a disabled menu row of Qt's
        {{0, 90, 170}, {255, 255, 255}, 6.9},     {{118, 118, 118}, {255, 255, 255}, 4.54},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(chart::ContrastRatio(c.a, c.b), c.ratio, 0.01);
        EXPECT_NEAR(chart::ContrastRatio(c.b, c.a), c.ratio, 0.01);
    }
}

// Palettes people have: light, Qt's Fusion made dark, Windows' high contrast, a mid grey and a
// theme whose text does not stand out at all.
const WindowColors Palettes[] = {
    {{255, 255, 255}, {0, 0, 0}, {240, 240, 240}, {0, 0, 0}},
    {{42, 42, 42}, {255, 255, 255}, {53, 53, 53}, {255, 255, 255}},
    {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}},
    {{30, 34, 42}, {220, 220, 220}, {45, 50, 60}, {220, 220, 220}},
    {{128, 128, 128}, {0, 0, 0}, {160, 160, 160}, {0, 0, 0}},
    {{200, 200, 200}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200}},
};

TEST(ChartColorsTest, TextAndSeriesKeepTheirContrastOnEveryPalette)
{
    for (const WindowColors& palette : Palettes) {
        const chart::ChartColors c(palette);
        SCOPED_TRACE(testing::Message() << int(palette.background.red) << "," << int(palette.background.green));
        EXPECT_EQ(c.background, palette.background);
        // The last palette has text and background in one colour, so passing the palette's text
        // through unchanged would give a ratio of 1. ChartColors has to move such a colour away
        // from the background until it can be read.
        for (Color text : {c.text, c.axisText, c.rise, c.fall})
            EXPECT_GE(chart::ContrastRatio(text, c.background), chart::TextContrast);
        EXPECT_GE(chart::ContrastRatio(c.buttonText, c.buttonFace), chart::TextContrast);
        EXPECT_GE(chart::ContrastRatio(c.buttonChosenText, c.buttonChosen), chart::TextContrast);
        EXPECT_GE(chart::ContrastRatio(c.hoverText, c.hoverBox), chart::TextContrast);
        EXPECT_GE(chart::ContrastRatio(c.series, c.background), chart::LineContrast);
        // The grid is seen, and lighter than the line.
        EXPECT_FALSE(c.grid == c.background);
        // The upper limit for the grid: it must not compete with the rate's line, even where the
        // series colour had to be adjusted.
        EXPECT_LT(chart::ContrastRatio(c.grid, c.background), chart::ContrastRatio(c.series, c.background));
    }
    // On white the colours stay those the window always had.
    const chart::ChartColors light(Palettes[0]);
    EXPECT_EQ(light.series, (Color{0, 90, 170}));
    EXPECT_EQ(light.hoverBox, (Color{255, 255, 225}));
    EXPECT_EQ(light.fall, (Color{176, 0, 0}));
}

TEST_F(HistoryWindowTest, DrawnInTheWindowsPaletteWhicheverItIsAtEachPaint)
{
    const std::vector<double> days = Weekdays(Monday - 30, Monday);
    source.stored = TenCurrencies(days);
    // Three charts, so that all of them and the status line fit and are painted.
    source.stored.columns.resize(3);
    source.fetchWorks = false;  // the status line and "Try again" are drawn too
    window.Open();
    toolkit.RunBackgroundWork();
    // The same window, its palette changed between paints: each paint has the palette's colours.
    for (const WindowColors& palette : Palettes) {
        SCOPED_TRACE(testing::Message() << int(palette.background.red) << "," << int(palette.background.green));
        Window().colors = palette;
        // Half the width and 120 pixels down is inside the first chart's plot, so the readout and
        // its box belong to what is checked.
        Window().MovePointer(Point{Window().clientSize.width / 2, 120});  // the hover box
        Window().Paint();
        const std::vector<DrawnPrimitive>& painted = Window().painted;
        ASSERT_FALSE(painted.empty());
        EXPECT_EQ(painted[0].kind, DrawnPrimitive::Kind::Fill);
        // The background has to be painted first. Anything painted before it would be covered.
        EXPECT_EQ(painted[0].color, palette.background);
        int texts = 0;
        int series = 0;
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const DrawnPrimitive& p = painted[i];
            // What a text or a line lies on: the last fill under it.
            auto under = [&](Point at) {
                // Goes back from the item before i to the first one, and the test-then-decrement
                // keeps the unsigned index from passing below zero. The first fill met that holds
                // the point is the topmost one under the text, such as a button's face or the
                // hover box.
                for (std::size_t j = i; j-- > 0;)
                    if (painted[j].kind == DrawnPrimitive::Kind::Fill && Inside(at, painted[j].rect))
                        return painted[j].color;
                return palette.background;
            };
            if (p.kind == DrawnPrimitive::Kind::Text) {
                ++texts;
                // One pixel in from the text's corner, so that a text set flush with its box is
                // still measured against that box.
                EXPECT_GE(chart::ContrastRatio(p.color, under({p.at.x + 1, p.at.y + 1})), chart::TextContrast)
                    << p.text;
            } else if (p.kind == DrawnPrimitive::Kind::Polyline && p.width == 2) {
                ++series;
                EXPECT_GE(chart::ContrastRatio(p.color, under(p.points[0])), chart::LineContrast);
            }
        }
        // Without these counts the loop would pass on a paint that drew no text and no line.
        EXPECT_GT(texts, 20);
        EXPECT_GE(series, 3);
    }
}

TEST(HistoryWindowText, TheFailedYearsOldestFirstWithRunsAsSpans)
{
    EXPECT_EQ(HistoryYearsFailedText({2026}), "Could not fetch 2026.");
    // The years are sorted and neighbours joined: 2021, 2022 and 2023 become one span and 2025 and
    // 2026 another, while 2024 was not among the failed ones and keeps them apart.
    EXPECT_EQ(HistoryYearsFailedText({2026, 2025, 2023, 2022, 2021}), "Could not fetch 2021-2023, 2025-2026.");
    EXPECT_EQ(HistoryYearsFailedText({2026, 2024, 2022}), "Could not fetch 2022, 2024, 2026.");
    EXPECT_EQ(HistoryYearsFailedText({2026}, "HTTP 503"), "Could not fetch 2026: HTTP 503.");
}

TEST_F(HistoryWindowTest, NoCurrenciesChosenSaysHowToChooseThem)
{
    source.stored = {};
    // Has to be set before Open. The same empty store with currencies chosen would show the text
    // for nothing stored.
    source.chosen = false;
    window.Open();
    EXPECT_TRUE(Shows(HistoryNoCurrenciesText()));
}

// The tray menu's item, on the real program folder: a stored yearly document is drawn at once.
class HistoryMenuTest : public FormsFixture {};

TEST_F(HistoryMenuTest, HistoryOpensTheWindowWithTheStoredYearAndAFailedFetchSaysSo)
{
    // The program folder has to exist before its history folder, and all files are written before
    // Start so that the program finds them when it comes up.
    CreateProgramFolder();
    fakes.folders.CreateFolder(InProgramFolder("history"));
    WriteBytes(InProgramFolder("history") + fakes.folders.PathSeparator() + "nbrfxrates2026.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header><Publisher>National Bank of Romania</Publisher>"
               "<PublishingDate>2026-12-14</PublishingDate><MessageType>DR</MessageType></Header><Body>"
               "<Subject>Reference rates</Subject><OrigCurrency>RON</OrigCurrency>"
               "<Cube date=\"2026-12-11\"><Rate currency=\"EUR\">4.9729</Rate></Cube>"
               "<Cube date=\"2026-12-14\"><Rate currency=\"EUR\">4.9750</Rate></Cube>"
               "</Body></DataSet>\n");
    RecordYearFetched(InProgramFolder("refresh.ini"), 2026, "2026-12-14");
    WriteSettings("[options]\ncurrency=EUR\n");
    Start();
    // Moves the fake clock past the refresh time. Serve is not called in this test, so every
    // address is dead and each fetch ends in a failed connection.
    AfterRefreshTime();  // the year is due again: its fetch finds no answer
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    ASSERT_TRUE(toolkit.Menu().Choose("&History"));
    ASSERT_EQ(toolkit.drawnWindows.size(), 1u);
    FakeDrawnWindow& window = toolkit.DrawnWindowAt();
    EXPECT_TRUE(window.visible);
    window.Paint();
    auto shows = [&](const std::string& text) {
        window.Paint();
        const std::vector<std::string> texts = window.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(shows("4.9750"));
    EXPECT_TRUE(shows("\u25B2 +0.0021 (+0.04%)"));
    // Both jobs run here, and the window must come through the failure of either one with its
    // stored rates still drawn.
    EXPECT_EQ(toolkit.RunBackgroundWork(), 2);  // the daily document (none is stored) and the year
    // The year and why, cut to the room beside "Try again" in the fake's narrow window.
    window.Paint();
    const std::vector<std::string> texts = window.Texts();
    // Compared by its beginning because the end of the message is cut to the width at hand.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.rfind("Could not fetch 2026: could not connect to rates", 0) == 0;
    }));
    EXPECT_TRUE(shows("4.9750"));
    // The failure is told in the window's status line; no error box may open for it.
    EXPECT_TRUE(toolkit.errorReports.empty());
}

// A yearly document whose open would wait (a FIFO, a stale mount) is passed over at once: the
// window opens with what else is stored.
TEST_F(HistoryMenuTest, AYearlyDocumentThatWouldBlockIsPassedOver)
{
    CreateProgramFolder();
    fakes.folders.CreateFolder(InProgramFolder("history"));
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // does so here. A program that opened it plainly would leave this test hanging instead of
    // failing.
    if (!MakeFifo(InProgramFolder("history") + fakes.folders.PathSeparator() + "nbrfxrates2026.xml"))
        GTEST_SKIP() << "no FIFOs on this system";
    // The daily document is the one other source of rates, so the 4.9750 drawn below shows that
    // the window went on past the yearly file.
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9750</Rate>"));
    WriteSettings("[options]\ncurrency=EUR\n");
    Start();
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    ASSERT_TRUE(toolkit.Menu().Choose("&History"));
    ASSERT_EQ(toolkit.drawnWindows.size(), 1u);
    FakeDrawnWindow& window = toolkit.DrawnWindowAt();
    EXPECT_TRUE(window.visible);
    window.Paint();
    const std::vector<std::string> texts = window.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "4.9750"), texts.end());
    toolkit.RunBackgroundWork();  // the year's fetch finds no answer; the FIFO stays passed over
    window.Paint();
    const std::vector<std::string> after = window.Texts();
    EXPECT_NE(std::find(after.begin(), after.end(), "4.9750"), after.end());
    EXPECT_TRUE(toolkit.errorReports.empty());
}

// What a screen reader reads and what the keyboard does in the History window.
class HistoryAccessTest : public HistoryWindowTest {
protected:
    // Runs after the base class's constructor and replaces the single Friday fixing it stored. Two
    // currencies with two fixings each give one rise and one fall to read out.
    HistoryAccessTest()
    {
        const std::vector<double> days = {Monday, Monday - 3};
        source.stored.dates = days;
        source.stored.columns = {Column("EUR", days, {{Monday, "4.9750"}, {Monday - 3, "4.9729"}}),
                                 Column("USD", days, {{Monday, "4.3100"}, {Monday - 3, "4.3150"}})};
    }
    // The window opened and painted, its fetch back.
    void OpenAndPaint(bool fetchWorks = true)
    {
        // The fetch's outcome has to be set before RunBackgroundWork carries the job out. The
        // paint comes last because the accessible parts and the focus frame are looked at as of
        // that paint.
        source.fetchWorks = fetchWorks;
        window.Open();
        toolkit.RunBackgroundWork();
        Window().Paint();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const AccessiblePart& part : toolkit.DrawnWindowAt().accessibleParts)
            names.push_back(part.name);
        return names;
    }
    const AccessiblePart& Part(const std::string& name) const
    {
        // Matches the whole name, which is in the language in use. The part returned lies in the
        // window's own list, so it is best asked for again after each paint.
        for (const AccessiblePart& part : toolkit.DrawnWindowAt().accessibleParts) {
            if (part.name == name)
                return part;
        }
        // An exception ends the test with the name that was missing, where an empty part would
        // give a string of misleading failures.
        throw std::runtime_error("no part " + name);
    }
    // The focus frame of the last paint: two frames in the text's colour.
    int FocusFrames() const
    {
        const Color text = chart::ChartColors(Window().colors).text;
        return static_cast<int>(std::count_if(
            Window().painted.begin(), Window().painted.end(),
            [&](const DrawnPrimitive& p) { return p.kind == DrawnPrimitive::Kind::Frame && p.color == text; }));
    }
    // Stands in for the fixture's Window() with a const one, so that the const helpers above can
    // call it.
    FakeDrawnWindow& Window() const { return toolkit.DrawnWindowAt(); }
};

TEST_F(HistoryAccessTest, EveryPartHasItsRoleAndNameAndEachChartReadsItsFigures)
{
    OpenAndPaint();
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"1 month", "3 months", "1 year", "5 years", "EUR, 1 month", "USD, 1 month"}));
    EXPECT_EQ(Part("1 month").role, AccessibleRole::Button);
    EXPECT_TRUE(Part("1 month").pressed);
    EXPECT_FALSE(Part("1 year").pressed);
    EXPECT_EQ(Part("EUR, 1 month").role, AccessibleRole::Chart);
    // The direction is a word and the amounts have no sign, since a screen reader may pass over an
    // arrow or a minus. For USD 4.3100 - 4.3150 = -0.0050, or 0.12 % of 4.3150, read as "down".
    EXPECT_EQ(Part("EUR, 1 month").description,
              "EUR, 1 month: 4.9750 on 2026-12-14, up 0.0021 (0.04 %); low 4.9729, high 4.9750");
    EXPECT_EQ(Part("USD, 1 month").description,
              "USD, 1 month: 4.3100 on 2026-12-14, down 0.0050 (0.12 %); low 4.3100, high 4.3150");
    // Every part lies where it is drawn: inside the window.
    for (const AccessiblePart& part : Window().accessibleParts)
        EXPECT_TRUE(part.bounds.width > 0 && part.bounds.left + part.bounds.width <= Window().clientSize.width)
            << part.name;
}

TEST_F(HistoryAccessTest, TheDescriptionsFollowTheLanguage)
{
    // The language is switched before the window opens, and the parts' names change with it: the
    // chart has to be looked up by its Romanian name.
    UseLanguage(Language::Romanian);
    const ScopeExit english([] { UseLanguage(Language::English); });
    OpenAndPaint();
    EXPECT_EQ(Part("EUR, 1 lun\u0103").description,
              "EUR, 1 lun\u0103: 4,9750 la 14.12.2026, \u00een cre\u0219tere cu 0,0021 (0,04 %); minim 4,9729, maxim "
              "4,9750");
}

TEST_F(HistoryAccessTest, TheFailureLineAndTryAgainAreReadAndReached)
{
    OpenAndPaint(false);
    EXPECT_EQ(Part(HistoryYearsFailedText({2025, 2026})).role, AccessibleRole::Text);
    // The line is read but takes no focus, so Tab passes over it. That is why the fourth Tab below
    // lands on the button: 3 months, 1 year, 5 years, Try again.
    EXPECT_FALSE(Part(HistoryYearsFailedText({2025, 2026})).focusable);
    EXPECT_EQ(Part("Try again").role, AccessibleRole::Button);
    // From the chosen range: the other three ranges, then Try again.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Window().Press(Key::Tab));
    EXPECT_EQ(Window().FocusedName(), "Try again");
    const int jobs = source.jobs;
    Window().Press(Key::Space);
    EXPECT_EQ(source.jobs, jobs + 1);
}

TEST_F(HistoryAccessTest, TabGoesThroughThePartsInReadingOrderAndRound)
{
    OpenAndPaint();
    EXPECT_EQ(Window().FocusedName(), "1 month");
    std::vector<std::string> order;
    // Six parts and six Tabs, so the last one comes back to the start. Going back once from the
    // first part then leads to the last, which shows that the round works in both directions.
    for (int i = 0; i < 6; ++i) {
        Window().Press(Key::Tab);
        order.push_back(Window().FocusedName());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"3 months", "1 year", "5 years", "EUR, 1 month", "USD, 1 month", "1 month"}));
    Window().Press(Key::BackTab);
    EXPECT_EQ(Window().FocusedName(), "USD, 1 month");
    // The focus is drawn.
    Window().Paint();
    // Both frames belong to the one part that has the focus; with a frame left behind on another
    // part there would be more.
    EXPECT_EQ(FocusFrames(), 2);
}

struct RangeKeyCase {
    Key key;
    // Counts for Key::Character alone; the arrow keys give 0.
    char character;
    HistoryRange from;
    HistoryRange chosen;
};

TEST_F(HistoryAccessTest, KeysChooseTheRange)
{
    // Digits name the range by its number and y stands for the year. Left and Right go one range
    // along and stop at the ends, where the range stays as it is but the key still counts as used.
    const RangeKeyCase cases[] = {
        {Key::Character, '3', HistoryRange::OneMonth, HistoryRange::ThreeMonths},
        {Key::Character, 'y', HistoryRange::OneMonth, HistoryRange::OneYear},
        {Key::Character, '5', HistoryRange::OneYear, HistoryRange::FiveYears},
        {Key::Character, '1', HistoryRange::FiveYears, HistoryRange::OneMonth},
        {Key::Right, 0, HistoryRange::OneMonth, HistoryRange::ThreeMonths},
        {Key::Left, 0, HistoryRange::OneYear, HistoryRange::ThreeMonths},
        {Key::Left, 0, HistoryRange::OneMonth, HistoryRange::OneMonth},
        {Key::Right, 0, HistoryRange::FiveYears, HistoryRange::FiveYears},
    };
    OpenAndPaint();
    for (const RangeKeyCase& c : cases) {
        // Sets each case's starting range, so the cases do not depend on one another. The paint
        // after it brings the window's parts up to date before the key arrives.
        window.ChooseRange(c.from);
        Window().Paint();
        EXPECT_TRUE(Window().Press(c.key, c.character));
        EXPECT_EQ(window.Range(), c.chosen) << c.character;
        // The focus on the range buttons goes with the range, and the chosen one says it is pressed.
        toolkit.RunBackgroundWork();
        Window().Paint();
        EXPECT_EQ(Window().FocusedName(), RangeCaption(c.chosen));
        EXPECT_TRUE(Part(RangeCaption(c.chosen)).pressed);
    }
    // A letter without a meaning is reported as not used, which leaves it free for others to
    // handle.
    EXPECT_FALSE(Window().Press(Key::Character, 'q'));
}

TEST_F(HistoryAccessTest, SpaceAndReturnPressTheFocusedRangeButton)
{
    OpenAndPaint();
    Window().Press(Key::Tab);
    Window().Press(Key::Tab);
    EXPECT_EQ(Window().FocusedName(), "1 year");
    // Moving the focus does not choose: after two Tabs the focus is on 1 year and the month is
    // still shown. A press of Space or Return is what changes the range.
    EXPECT_EQ(window.Range(), HistoryRange::OneMonth);
    Window().Press(Key::Space);
    EXPECT_EQ(window.Range(), HistoryRange::OneYear);
    Window().Paint();
    Window().Press(Key::BackTab);
    Window().Press(Key::Return);
    EXPECT_EQ(window.Range(), HistoryRange::ThreeMonths);
}

TEST_F(HistoryAccessTest, PageDownScrollsTheChartsAndTabScrollsAChartIntoSight)
{
    source.stored = TenCurrencies(Weekdays(Monday - 40, Monday));
    OpenAndPaint();
    // Made small after the window has opened, because on opening it takes a size that suits its
    // charts. At 400 pixels ten charts of at least 100 each cannot fit, so there is something to
    // scroll.
    Window().clientSize = {680, 400};
    Window().Paint();
    const auto top = [&](const std::string& name) { return Part(name).bounds.top; };
    const int first = top("EUR, 1 month");
    Window().Press(Key::PageDown);
    // Each key is followed by a paint, since the places of the parts are read from the last one.
    Window().Paint();
    EXPECT_LT(top("EUR, 1 month"), first);
    Window().Press(Key::PageUp);
    Window().Paint();
    EXPECT_EQ(top("EUR, 1 month"), first);
    Window().Press(Key::End);
    Window().Paint();
    EXPECT_LT(top("EUR, 1 month"), first);
    Window().Press(Key::Home);
    Window().Paint();
    EXPECT_EQ(top("EUR, 1 month"), first);
    // Shift+Tab from the first range goes to the last chart, which comes into sight.
    Window().Press(Key::BackTab);
    Window().Paint();
    // The parts are in reading order, so the last of them is the last chart. Its lower edge inside
    // the window shows that moving the focus there scrolled it into sight.
    const AccessiblePart& last = Window().accessibleParts.back();
    EXPECT_EQ(Window().FocusedName(), last.name);
    EXPECT_LE(last.bounds.top + last.bounds.height, Window().clientSize.height);
}

TEST_F(HistoryAccessTest, EscAndCtrlWCloseTheWindow)
{
    // The second round opens the window that the first one closed, so it also checks that a closed
    // window can be shown and painted again.
    for (const Key key : {Key::Escape, Key::CloseWindow}) {
        OpenAndPaint();
        EXPECT_TRUE(Window().Press(key));
        EXPECT_FALSE(Window().visible);
    }
}

}  // namespace
}  // namespace pelivar::test
