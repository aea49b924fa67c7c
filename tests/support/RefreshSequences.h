#pragma once
// What a refresh check that fetched reports, in order: as the engine's outcomes, and as the
// lines the companion writes on standard error.

#include <ostream>
#include <vector>

#include "RefreshOutcome.h"

namespace pelivar {

// A failing comparison names the outcomes in the program's words.
inline void PrintTo(RefreshOutcome outcome, std::ostream* out) { *out << RefreshOutcomeText(outcome); }

}  // namespace pelivar

namespace pelivar::test {

inline const std::vector<RefreshOutcome> NoRefresh;
inline const std::vector<RefreshOutcome> Refreshed{RefreshOutcome::Refreshing, RefreshOutcome::Refreshed};
inline const std::vector<RefreshOutcome> FailedRefresh{RefreshOutcome::Refreshing, RefreshOutcome::Failed};

constexpr const char* CompanionRefreshedLines = "Refreshing....\nPelivar\n";
constexpr const char* CompanionFailedLines = "Refreshing....\nRefresh error\n";

}  // namespace pelivar::test
