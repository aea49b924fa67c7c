#include "engine/RatesHistory.h"

#include <algorithm>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/DocumentValidators.h"
#include "engine/Engine.h"
#include "engine/HistoryDocument.h"
#include "engine/SafeDownload.h"

namespace pelivar {

namespace {

const char* const AttemptsSection = "history";

}  // namespace

HistoryStore::HistoryStore(Platform& platform, const RatesEngine& engine)
    : m_platform(platform),
      m_dailyUrl(engine.Url),
      m_dailyFile(engine.RatesFile),
      m_refreshTime(engine.RefreshTime),
      m_separator(platform.folders->PathSeparator())
{
    const std::string programFolder = engine.ProgramFolder();
    if (!programFolder.empty())
        m_folder = programFolder + m_separator + "history";
    m_attemptsFile = engine.AttemptsPath();
}

std::string HistoryStore::YearFile(int year) const
{
    return m_folder.empty() ? m_folder : m_folder + m_separator + "nbrfxrates" + std::to_string(year) + ".xml";
}

std::string HistoryStore::YearUrl(int year) const
{
    // The yearly documents live beside the daily one: https://host/nbrfxrates.xml gives
    // https://host/files/xml/years/nbrfxratesYYYY.xml.
    const std::size_t slash = m_dailyUrl.rfind('/');
    const std::string base = slash == std::string::npos ? std::string() : m_dailyUrl.substr(0, slash + 1);
    return base + "files/xml/years/nbrfxrates" + std::to_string(year) + ".xml";
}

std::vector<int> HistoryStore::DueYears(double firstDay, double lastDay) const
{
    std::vector<int> due;
    const double now = m_platform.clock->Now();
    const double bankNow = m_platform.clock->BankNow();
    const long today = WholeDay(now);
    const long first = NotBeforeFirstYearlyDocument(WholeDay(firstDay));
    const long last = std::min(WholeDay(lastDay), today);
    if (m_folder.empty() || first > last)
        return due;

    const bool refreshTimeHasCome = RefreshTimeHasCome(m_refreshTime, now);
    const long newestPublished = NewestPublishedFixing(bankNow);
    const int currentYear = DecodeDay(today).year;
    // The stored daily document's fixings, oldest first: after days away it is the ten-day one.
    std::vector<long> daily;
    ForEachFixing(*m_platform.xml, m_dailyFile, [&daily](long day, XmlNode) { daily.push_back(day); });
    m_platform.xml->Close();
    std::sort(daily.begin(), daily.end());
    for (int year = DecodeDay(last).year; year >= DecodeDay(first).year; --year) {
        XmlDocument& document = *m_platform.xml;
        std::optional<long> newest;
        const bool stored = ForEachFixingOfYear(document, YearFile(year), year, [&newest](long day, XmlNode) {
            if (!newest || day > *newest)
                newest = day;
        });
        document.Close();
        if (!stored) {
            due.push_back(year);  // nothing to show for it yet: fetched at once
            continue;
        }
        const std::optional<long> fetchedAfter = FetchedAfter(year);
        if (YearComplete(year, newest, fetchedAfter))
            continue;
        // Asked for again only when the bank can have published a newer fixing of that year, and
        // once per publication at most: a late fixing shows through the daily document meanwhile.
        // The current year waits for the refresh time, as the daily document does; the fixings a
        // past year lacks are out already.
        const long yearEnd = WholeDay(EncodeDate(year, 12, 31));
        // Fixings the daily document carries on with, banking day after banking day, are out
        // already: the yearly document is not fetched for them (it still is for a gap). They
        // never make a year complete, as the daily document changes tomorrow.
        long known = newest.value_or(0);
        for (const long day : daily)
            if (newest && day > known && day <= yearEnd && day <= NextBankingDay(known))
                known = day;
        const bool newerPublished = !newest || known < std::min(newestPublished, yearEnd);
        const bool fetchedSince = fetchedAfter && *fetchedAfter >= newestPublished;
        if ((year < currentYear || refreshTimeHasCome) && newerPublished && !fetchedSince)
            due.push_back(year);
    }
    return due;
}

std::optional<long> HistoryStore::FetchedAfter(int year) const
{
    if (!m_attemptsFile.empty()) {
        const std::string day =
            m_platform.profile->ReadString(m_attemptsFile, AttemptsSection, std::to_string(year), "");
        if (const std::optional<double> published = ParseIsoDate(day))
            return WholeDay(*published);
    }
    const std::optional<double> written = m_platform.files->ModifiedUtc(YearFile(year));
    if (!written)
        return std::nullopt;
    // A file from the future (a clock set back since) was fetched now at the latest.
    return NewestPublishedFixing(std::min(BucharestFromUtc(*written), m_platform.clock->BankNow()));
}

bool HistoryStore::YearComplete(int year, std::optional<long> newest, std::optional<long> fetchedAfter)
{
    // A document that holds the year's last banking day was fetched after that day's fixing came
    // out; one fetched after the year ended holds every fixing the bank made, whatever the
    // calendar expected.
    const long yearEnd = WholeDay(EncodeDate(year, 12, 31));
    if (newest && *newest >= LatestBankingDay(yearEnd))
        return true;
    return fetchedAfter && *fetchedAfter > yearEnd;
}

FetchResult HistoryStore::FetchYear(int year)
{
    if (m_folder.empty() || !m_platform.folders->CreateFolder(m_folder)) {
        FetchResult result;
        result.failure = FetchFailure::WriteFailed;
        result.file = m_folder.empty() ? std::string("history") : m_folder;
        return result;
    }
    // A year with no fixings yet (early January) is a rates document all the same. A fixing
    // dated after tomorrow would keep the year from ever being due again, so the daily
    // document's rule holds for every fixing read: such a document is a failed fetch. Its
    // fixings of other years are passed over when it is read, but one dated after tomorrow,
    // whatever its year, says that the document is broken.
    const long tomorrow = WholeDay(m_platform.clock->Now()) + 1;
    // The current year's document changes each banking day and is asked for again and again:
    // only when it has changed since the stored copy, as far as the bank's validators say.
    const bool currentYear = year == DecodeDay(WholeDay(m_platform.clock->Now())).year;
    const std::string url = YearUrl(year);
    const std::string name = std::to_string(year);
    const HttpValidators kept =
        currentYear ? ReadValidators(*m_platform.profile, m_attemptsFile, name, url, NewestFixingText(year))
                    : HttpValidators{};
    FetchResult result = DownloadChecked(
        m_platform, url, YearFile(year),
        [this, tomorrow](const std::string& fetched, std::string&) {
            bool future = false;
            const bool usable = ForEachFixing(*m_platform.xml, fetched,
                                              [&future, tomorrow](long day, XmlNode) { future |= day > tomorrow; });
            m_platform.xml->Close();
            return !usable ? FetchFailure::NotRatesDocument : future ? FetchFailure::BadDate : FetchFailure::None;
        },
        kept);
    if (result.Ok() && !result.notModified) {
        const std::string newest = NewestFixingText(year);
        WriteValidators(*m_platform.profile, m_attemptsFile, name, url, newest,
                        currentYear && !newest.empty() ? result.validators : HttpValidators{});
    }
    return result;
}

std::string HistoryStore::NewestFixingText(int year) const
{
    std::optional<long> newest;
    ForEachFixingOfYear(*m_platform.xml, YearFile(year), year,
                        [&newest](long day, XmlNode) { newest = std::max(newest.value_or(day), day); });
    m_platform.xml->Close();
    return newest ? IsoDayText(*newest) : std::string();
}

HistoryFetch HistoryStore::FetchDue(double firstDay, double lastDay)
{
    HistoryFetch result;
    for (const int year : DueYears(firstDay, lastDay)) {
        FetchResult fetched = FetchYear(year);
        if (fetched.Ok()) {
            if (!fetched.notModified)
                result.fetched.push_back(year);
            if (!m_attemptsFile.empty()) {
                const long published = NewestPublishedFixing(m_platform.clock->BankNow());
                m_platform.profile->WriteString(m_attemptsFile, AttemptsSection, std::to_string(year),
                                                IsoDayText(published));
            }
        } else {
            result.failed.push_back(year);
            result.failures.push_back(std::move(fetched));
        }
    }
    return result;
}

}  // namespace pelivar
