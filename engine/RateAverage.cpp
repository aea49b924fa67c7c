/*
 * Averages the stored published rates over a month or a year, one result per currency column.
 * CheckPeriod runs first and settles whether there is an answer at all; the means are worked out
 * only when it returns true, and otherwise the caller gets the period's state with no rates.
 * ValuesIn then gathers a column's values for RoundedMean. A year goes through the same gathering
 * month by month and averages the rounded results.
 */
#include "engine/RateAverage.h"

#include <algorithm>
#include <optional>

#include "engine/ApplicableFixing.h"
#include "engine/DateTime.h"

namespace pelivar {

namespace {

// One currency's published values inside first..last (newest first, as history holds them),
// those of its newest multiplier; changed when another multiplier is among them.
struct ColumnValues {
    std::vector<ExactDecimal> values;
    int multiplier = 0;
    bool changed = false;
};

// Relies on column.cells running parallel to history.dates. Values under a differing multiplier
// are still gathered, so a caller must look at changed before it uses their mean.
ColumnValues ValuesIn(const RatesHistory& history, const HistoryColumn& column, long first, long last)
{
    ColumnValues found;
    for (std::size_t row = 0; row < history.dates.size(); ++row) {
        const long day = WholeDay(history.dates[row]);
        const std::optional<HistoryCell>& cell = column.cells[row];
        if (day < first || day > last || !cell)
            continue;
        const std::optional<ExactDecimal> value = ParsePublishedValue(cell->text);
        if (!value)
            continue;
        // 0 marks that no value was taken yet. An empty or unreadable cell was skipped above, so
        // it neither sets the multiplier nor counts as a change.
        if (found.multiplier == 0)
            found.multiplier = cell->multiplier;
        if (cell->multiplier != found.multiplier)
            found.changed = true;
        found.values.push_back(*value);
    }
    return found;
}

// Which answer the period first..last has before any mean: future, nothing, missing fixings.
bool CheckPeriod(RateAverage& average, const RatesHistory& history, DaySpan days, long today)
{
    average.ended = days.last < today;
    if (days.first > today) {
        average.answer = RateAverage::Answer::Future;
        return false;
    }
    // A running period is checked only up to today, so fixings still to come are not reported as
    // missing.
    const long last = std::min(days.last, today);
    for (const double date : history.dates) {
        const long day = WholeDay(date);
        if (day < days.first || day > last)
            continue;
        // firstFixing starts at 0, which std::min would keep; the first day found therefore
        // replaces it outright.
        average.firstFixing = average.fixings == 0 ? day : std::min(average.firstFixing, day);
        average.lastFixing = std::max(average.lastFixing, day);
        ++average.fixings;
    }
    if (average.fixings == 0) {
        average.answer = RateAverage::Answer::NoStoredFixing;
        return false;
    }
    average.missing = MissingFixings(history, days.first, last);
    if (!average.missing.empty()) {
        average.answer = RateAverage::Answer::Missing;
        return false;
    }
    average.answer = RateAverage::Answer::Known;
    return true;
}

}  // namespace

DaySpan MonthDays(int year, int month)
{
    const long first = WholeDay(EncodeDate(year, month, 1));
    // The day before the next month's first gives the month's length without a table: for February
    // 2024, 1 March less one day is the 29th.
    const long next = month == 12 ? WholeDay(EncodeDate(year + 1, 1, 1)) : WholeDay(EncodeDate(year, month + 1, 1));
    return {first, next - 1};
}

DaySpan YearDays(int year)
{
    return {WholeDay(EncodeDate(year, 1, 1)), WholeDay(EncodeDate(year, 12, 31))};
}

RateAverage AverageOfMonth(int year, int month, const RatesHistory& history, long today)
{
    RateAverage average;
    average.year = year;
    average.month = month;
    const DaySpan days = MonthDays(year, month);
    if (!CheckPeriod(average, history, days, today))
        return average;
    for (const HistoryColumn& column : history.columns) {
        const ColumnValues found = ValuesIn(history, column, days.first, days.last);
        if (found.changed) {
            average.changed.push_back(column.currency);
            continue;
        }
        if (const std::optional<ExactDecimal> mean = RoundedMean(found.values, AverageDecimals))
            average.rates.push_back({column.currency, found.multiplier, *mean, static_cast<int>(found.values.size())});
    }
    return average;
}

RateAverage AverageOfYear(int year, const RatesHistory& history, long today)
{
    RateAverage average;
    average.year = year;
    if (!CheckPeriod(average, history, YearDays(year), today))
        return average;
    // Taken from all fixing days, so one currency's count can be smaller than this span of months.
    average.firstMonth = DecodeDay(average.firstFixing).month;
    average.lastMonth = DecodeDay(average.lastFixing).month;
    for (const HistoryColumn& column : history.columns) {
        // The bank's method: the mean of the monthly averages as it publishes them.
        std::vector<ExactDecimal> monthly;
        int multiplier = 0;
        bool changed = false;
        for (int month = 1; month <= 12; ++month) {
            const DaySpan days = MonthDays(year, month);
            const ColumnValues found = ValuesIn(history, column, days.first, days.last);
            // Each month weighs the same however many fixings it has: means of 5.0000 from one
            // fixing and 5.2000 from three give 5.1000, not 5.1500.
            const std::optional<ExactDecimal> mean = RoundedMean(found.values, AverageDecimals);
            if (!mean)
                continue;
            if (multiplier == 0)
                multiplier = found.multiplier;
            // Catches a change inside a month and one between months, such as 1 in March and 100
            // in July.
            changed = changed || found.changed || found.multiplier != multiplier;
            monthly.push_back(*mean);
        }
        if (changed) {
            average.changed.push_back(column.currency);
            continue;
        }
        if (const std::optional<ExactDecimal> mean = RoundedMean(monthly, AverageDecimals))
            average.rates.push_back({column.currency, multiplier, *mean, static_cast<int>(monthly.size())});
    }
    return average;
}

}  // namespace pelivar
