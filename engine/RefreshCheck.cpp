#include "DateTime.h"
#include "Engine.h"
#include "Errors.h"

namespace pelivar {

void RatesEngine::CheckRefresh()
{
    const double now = m_platform.clock->Now();
    // Compared in whole milliseconds, so a refresh time of 13:30:02 is reached at 13:30:02 exactly.
    if (MillisecondOfDay(RefreshTime) > MillisecondOfDay(now))
        return;

    std::string date;
    switch (ReadDocumentDate(RatesFile, date)) {
    case DateLookup::NoDataSet:
        return;  // a document, but not ours: the user can still fetch by hand
    case DateLookup::Unreadable:
        date = FallbackDate;
        break;
    case DateLookup::Found:
        break;
    }
    const std::optional<double> day = ParseIsoDate(date);
    if (!day)
        throw DateError(date);
    if (WholeDay(*day) >= WholeDay(now))
        return;

    if (OnRefresh)
        OnRefresh(RefreshOutcome::Refreshing);
    const bool ok = DownloadFile(Url, RatesFile);
    if (OnRefresh)
        OnRefresh(ok ? RefreshOutcome::Refreshed : RefreshOutcome::Failed);
}

}  // namespace pelivar
