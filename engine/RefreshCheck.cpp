#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Errors.h"

namespace pelivar {

std::string RatesEngine::AttemptsPath() const
{
    const std::string folder = ProgramFolder();
    return folder.empty() ? folder : folder + m_platform.folders->PathSeparator() + "refresh.ini";
}

std::optional<long> RatesEngine::StoredDay()
{
    std::string date;
    if (ReadDocumentDate(RatesFile, date) != DateLookup::Found)
        return std::nullopt;
    const std::optional<double> day = ParseIsoDate(date);
    return day ? std::optional<long>(WholeDay(*day)) : std::nullopt;
}

bool RatesEngine::RefreshDue()
{
    RefreshSituation situation;
    situation.now = m_platform.clock->Now();
    situation.bankNow = m_platform.clock->BankNow();
    situation.refreshTime = RefreshTime;

    std::string date;
    switch (ReadDocumentDate(RatesFile, date)) {
    case DateLookup::NoDataSet:
        return false;  // a document, but not ours: the user can still fetch by hand
    case DateLookup::Unreadable:
        break;  // nothing usable stored: situation.storedDay stays empty
    case DateLookup::Found:
        // Before the refresh time the date is not even looked at.
        if (!RefreshTimeHasCome(RefreshTime, situation.now))
            return false;
        const std::optional<double> day = ParseIsoDate(date);
        if (!day)
            throw DateError(date);
        situation.storedDay = WholeDay(*day);
        break;
    }

    situation.last = LastAttempt();
    return AutomaticFetchDue(situation);
}

std::optional<RefreshAttempt> RatesEngine::LastAttempt() const
{
    // The newer of what this process and the program folder know.
    std::optional<RefreshAttempt> last = m_lastAttempt;
    const std::optional<RefreshAttempt> kept = ReadLastAttempt(*m_platform.profile, AttemptsPath());
    if (kept && (!last || kept->bankTime >= last->bankTime))
        last = kept;
    return last;
}

std::string RatesEngine::NoticesPath() const
{
    const std::string folder = ProgramFolder();
    return folder.empty() ? folder : folder + m_platform.folders->PathSeparator() + "notices.ini";
}

void RatesEngine::RecordAutomaticFetch(const FetchResult& result, std::optional<long> storedBefore)
{
    RefreshAttempt attempt;
    attempt.bankTime = m_platform.clock->BankNow();
    attempt.failed = !result.Ok();
    const std::optional<long> storedNow = StoredDay();
    attempt.broughtNewer = result.Ok() && storedNow && (!storedBefore || *storedNow > *storedBefore);
    m_lastAttempt = attempt;
    // Only what the bank answered is worth sharing: a failed or cancelled fetch may be tried
    // again at once, which is what no record says too, and leaves the program folder untouched.
    if (result.Ok())
        WriteLastAttempt(*m_platform.profile, AttemptsPath(), attempt);
}

std::optional<long> RatesEngine::BeginAutomaticFetch()
{
    const std::optional<long> before = StoredDay();
    if (OnRefresh)
        OnRefresh(RefreshOutcome::Refreshing);
    return before;
}

void RatesEngine::EndAutomaticFetch(const FetchResult& result, std::optional<long> storedBefore)
{
    RecordAutomaticFetch(result, storedBefore);
    if (OnRefresh)
        OnRefresh(result.Ok() ? RefreshOutcome::Refreshed : RefreshOutcome::Failed);
}

std::optional<FetchResult> RatesEngine::CheckRefresh()
{
    if (!RefreshDue())
        return std::nullopt;
    const std::optional<long> before = BeginAutomaticFetch();
    const FetchResult result = AutomaticDownload();
    EndAutomaticFetch(result, before);
    return result;
}

}  // namespace pelivar
