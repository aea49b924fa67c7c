#pragma once
// What a refresh did, and the words both front ends use for it.

namespace pelivar {

// Reported by the refresh check: Refreshing when a fetch starts, then Refreshed or Failed.
enum class RefreshOutcome { Refreshing, Refreshed, Failed };

// The status line of a refresh check: the tray program's tip, the companion's standard error.
const char* RefreshOutcomeText(RefreshOutcome outcome);
// The answer to a refresh the user asked for: the tray menu's message, the companion's --refresh.
const char* ManualRefreshText(bool refreshed);

}  // namespace pelivar
