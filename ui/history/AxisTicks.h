#pragma once
// The History charts' axes: round numbers on the value axis, round dates on the time axis.

#include <string>
#include <vector>

namespace pelivar {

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
// Round-number ticks inside [low, high] (a scale fitted to the values, not widened to round
// ends): 1, 2 or 5 times a power of ten apart, the finest step that divides the span into at
// most maxTicks, and at least one tick where low and high are scalable and apart.
Ticks TicksWithin(double low, double high, int maxTicks);

// A date tick on the time axis: where, and what it says ("7 Dec", "Mar 2026", "2026").
struct DateTick {
    double day;
    std::string label;
};
// Ticks on round dates from firstDay to lastDay (every day, week or fortnight; every month,
// quarter or half year; every year), the finest of which no more than labelsThatFit (at least
// two) lie side by side.
std::vector<DateTick> DateTicks(double firstDay, double lastDay, int labelsThatFit);

}  // namespace pelivar
