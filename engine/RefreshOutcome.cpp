#include "engine/RefreshOutcome.h"

#include "engine/Translation.h"

namespace pelivar {

// The words live beside the outcome rather than in a front end: the tray program and the
// companion say the same thing, and the engine is the one layer both of them build on.

const char* RefreshOutcomeText(RefreshOutcome outcome)
{
    switch (outcome) {
    case RefreshOutcome::Refreshing:
        return Tr("Refreshing....");
    case RefreshOutcome::Refreshed:
        return "Pelivar";
    case RefreshOutcome::Failed:
        break;
    }
    return Tr("Refresh error");
}

const char* ManualRefreshText(bool refreshed)
{
    return refreshed ? Tr("Successfully refreshed!") : Tr("Error! Tray again to refresh!");
}

}  // namespace pelivar
