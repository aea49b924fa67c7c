#include "ui/history/AxisTicks.h"

#include <algorithm>
#include <cmath>

#include "engine/DateTime.h"
#include "engine/LanguageForms.h"

namespace pelivar {

namespace {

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

}  // namespace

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

Ticks TicksWithin(double low, double high, int maxTicks)
{
    maxTicks = std::clamp(maxTicks, 1, MaxTickCount);
    if (std::isnan(low) || std::isnan(high) || !IsScalable(low) || !IsScalable(high) ||
        !(high - low > std::max(std::fabs(low), std::fabs(high)) * 1e-9))
        return RoundTicks(low, high, maxTicks);
    const double rough = (high - low) / maxTicks;
    const double power = PowerOfTen(Exponent(rough));
    Ticks ticks;
    // The 1-2-5 steps from coarse to fine: the finest at or above the rough one that has a tick
    // inside the span; where none has (a span narrower than its step), the first finer one that
    // has. A step of `power` always has, the span being at least that wide.
    for (double factor : {50.0, 20.0, 10.0, 5.0, 2.0, 1.0}) {
        const double step = factor * power;
        const bool coarseEnough = step >= rough * (1 - 1e-9);
        if (!coarseEnough && !ticks.values.empty())
            break;
        const double first = std::ceil(low / step - 1e-9);
        const double last = std::floor(high / step + 1e-9);
        if (last < first)
            continue;
        ticks.values.clear();
        for (double n = first; n <= last && ticks.values.size() <= static_cast<std::size_t>(maxTicks); ++n)
            ticks.values.push_back(n * step);
        ticks.step = step;
        if (!coarseEnough)
            break;
    }
    ticks.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(ticks.step) + 1e-9)));
    return ticks;
}

std::vector<DateTick> DateTicks(double firstDay, double lastDay, int labelsThatFit)
{
    struct Step {
        int days;    // 0 when counted in months
        int months;  // 0 when counted in days
    };
    const Step steps[] = {{1, 0}, {2, 0}, {7, 0}, {14, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 6}, {0, 12}, {0, 24}};
    const int fitting = std::max(2, labelsThatFit);
    for (const Step& step : steps) {
        std::vector<DateTick> ticks;
        if (step.days > 0) {
            if ((lastDay - firstDay) / step.days > fitting)
                continue;
            // Day 0 (1899-12-30) was a Saturday: weeks start on the Mondays, day 2 modulo 7.
            const DayNumber first = static_cast<DayNumber>(firstDay);
            const DayNumber last = static_cast<DayNumber>(lastDay);
            for (DayNumber day = first; day <= last; ++day) {
                const bool weekly = step.days >= 7;
                if (weekly ? ((day - 2) % step.days != 0) : ((day - first) % step.days != 0))
                    continue;
                const CalendarDate date = DecodeDay(day);
                ticks.push_back({DayStart(day), std::to_string(date.day) + " " + MonthAbbreviation(date.month)});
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
                    std::string label = step.months >= 12
                                            ? std::to_string(year)
                                            : std::string(MonthAbbreviation(month)) + " " + std::to_string(year);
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

}  // namespace pelivar
