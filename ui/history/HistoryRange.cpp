/*
 * Turns a history range into a fixed day count, the same whatever the calendar month, and into a
 * caption translated at each call.
 */
#include "ui/history/HistoryRange.h"

#include "engine/Translation.h"

namespace pelivar {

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
        // 5 * 365 + 1, the one being a leap day.
        return 1826;
    }
    // Reached only by a value outside the enumerators, which counts as one month.
    return 30;
}

std::string RangeCaption(HistoryRange range)
{
    switch (range) {
    case HistoryRange::OneMonth:
        return Tr("1 month");
    case HistoryRange::ThreeMonths:
        return Tr("3 months");
    case HistoryRange::OneYear:
        return Tr("1 year");
    case HistoryRange::FiveYears:
        return Tr("5 years");
    }
    // Such a value has no caption.
    return "";
}

}  // namespace pelivar
