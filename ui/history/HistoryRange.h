#pragma once
// The spans of days the History window offers.

#include <string>

namespace pelivar {

enum class HistoryRange { OneMonth, ThreeMonths, OneYear, FiveYears };
constexpr HistoryRange AllRanges[] = {HistoryRange::OneMonth, HistoryRange::ThreeMonths, HistoryRange::OneYear,
                                      HistoryRange::FiveYears};
// Fixing days d with lastDay - RangeDays < d <= lastDay are shown.
int RangeDays(HistoryRange range);
std::string RangeCaption(HistoryRange range);

}  // namespace pelivar
