#pragma once
// What a refresh check that fetched reports, in order: as the engine's outcomes, and as the
// lines the companion writes on standard error.

#include <ostream>
#include <string>
#include <vector>

#include "engine/RefreshOutcome.h"

namespace pelivar {

// A failing comparison names the outcomes in the program's words.
inline void PrintTo(RefreshOutcome outcome, std::ostream* out)
{
    *out << RefreshOutcomeText(outcome);
}

}  // namespace pelivar

namespace pelivar::test {

inline const std::vector<RefreshOutcome> NoRefresh;
inline const std::vector<RefreshOutcome> Refreshed{RefreshOutcome::Refreshing, RefreshOutcome::Refreshed};
inline const std::vector<RefreshOutcome> FailedRefresh{RefreshOutcome::Refreshing, RefreshOutcome::Failed};

// A fetch that went well says nothing; a failed one says why, then the tray's word for it.
constexpr const char* CompanionRefreshedLines = "";
inline bool IsCompanionFailure(const std::string& err, const char* ending = "Refresh error\n")
{
    const std::size_t cause = err.find('\n');
    return err.rfind("pelivar-rates: ", 0) == 0 && cause != std::string::npos && err.substr(cause + 1) == ending;
}

}  // namespace pelivar::test
