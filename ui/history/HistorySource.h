#pragma once
// Where the History window's rates come from: what is stored, read on the user-interface
// thread, and a fetch of what is due, run on a worker thread.

#include <functional>
#include <string>
#include <vector>

#include "engine/RatesHistory.h"
#include "engine/Translation.h"

namespace pelivar {

// What a window reading from a HistorySource says while its fetch runs, and after one failed.
inline const char* FetchingNewestRatesText()
{
    return Tr("Fetching the newest rates...");
}

inline const char* FetchFailedShowingStoredText()
{
    return Tr("Fetch failed: showing the stored rates.");
}

class HistorySource {
public:
    virtual ~HistorySource() = default;
    // Today, as a whole day number.
    virtual double Today() = 0;
    // Whether any currency is chosen at all (else there is nothing to show whatever is stored).
    virtual bool CurrenciesChosen() = 0;
    // The currencies setting as the user wrote it ("EUR,USD,GBP"), whose order the Invoice rate
    // window keeps; "" when the source does not know it (the stored order is kept then).
    virtual std::string Currencies() { return {}; }
    // The chosen currencies' stored fixings from firstDay to lastDay (no network).
    virtual RatesHistory Stored(double firstDay, double lastDay) = 0;
    // A fetch of what is due for the days from firstDay to lastDay, to run on a worker thread:
    // it shares nothing with the forms and returns the years whose fetch failed (none: all went
    // well). What it throws is a failure of no year in particular.
    virtual std::function<HistoryFetch()> FetchJob(double firstDay, double lastDay) = 0;
    // Writes bytes to the file at path (UTF-8), replacing it whole or not at all; false when it
    // could not be written.
    virtual bool SaveFile(const std::string& /*path*/, const std::string& /*bytes*/) { return false; }
};

}  // namespace pelivar
