#pragma once
// Average rates as the bank computes them: a month's average is the arithmetic mean of that
// month's fixings, a year's the mean of its twelve monthly averages (each as published, to four
// decimals); every mean rounded to four decimals, half away from zero, and worked out in exact
// decimals from the published texts.

#include <string>
#include <vector>

#include "engine/RatesHistory.h"
#include "engine/RomanianNumber.h"

namespace pelivar {

// The decimals the bank publishes its averages with.
constexpr int AverageDecimals = 4;

struct AverageRate {
    std::string currency;  // "HUF"
    int multiplier = 1;    // the multiplier its values count
    ExactDecimal value;    // to AverageDecimals
    int count = 0;         // the fixings (a month) or the monthly averages (a year) averaged
};

struct RateAverage {
    enum class Answer {
        Known,           // rates hold the averages
        Future,          // the period has not begun
        NoStoredFixing,  // nothing stored for it
        Missing,         // fixings the calendar expects in it are not stored: missing
    };
    Answer answer = Answer::NoStoredFixing;
    int year = 0;
    int month = 0;         // 1 to 12; 0 for a year's average
    bool ended = true;     // false: the period so far
    long firstFixing = 0;  // the oldest and newest fixing averaged (whole days)
    long lastFixing = 0;
    int fixings = 0;     // the fixing days averaged
    int firstMonth = 0;  // a year's: the months averaged, firstMonth to lastMonth
    int lastMonth = 0;
    std::vector<AverageRate> rates;    // in the order of history's columns
    std::vector<DaySpan> missing;      // Missing: the runs of fixings not stored
    std::vector<std::string> changed;  // currencies left out: their multiplier changed in the period
};

// The days a month's or a year's average reads (whole days): its first to its last day.
DaySpan MonthDays(int year, int month);
DaySpan YearDays(int year);

// The average of a month (month 1 to 12) or of a year from history read over its days, today
// the bank's date.
RateAverage AverageOfMonth(int year, int month, const RatesHistory& history, long today);
RateAverage AverageOfYear(int year, const RatesHistory& history, long today);

}  // namespace pelivar
