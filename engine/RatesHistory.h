#pragma once
// The chosen currencies' rates over time, from the bank's yearly documents kept in the program
// folder's history/ folder and the stored daily document.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/FetchResult.h"
#include "engine/Platform.h"

namespace pelivar {

class RatesEngine;

// One published rate of one fixing day.
struct HistoryCell {
    std::string text;    // the value as published, e.g. "4.9750"
    double value = 0;    // the value as a number (text read with '.' as the decimal point)
    int multiplier = 1;  // the entry's multiplier that day (1 when absent)
};

// A rate's label: "EUR", or "100 HUF" where the bank quotes it for more than one unit.
inline std::string RateLabel(const std::string& currency, int multiplier)
{
    return multiplier == 1 ? currency : std::to_string(multiplier) + " " + currency;
}

// One chosen currency over the range: one cell per date of RatesHistory::dates, empty where that day
// has no rate for it.
struct HistoryColumn {
    std::string currency;  // e.g. "HUF"
    int multiplier = 1;    // the multiplier of its newest rate
    std::string header;    // "EUR", or "100 HUF" when the multiplier is not 1
    std::vector<std::optional<HistoryCell>> cells;
};

// A stored document that is there but could not be read, and the reader's words for why.
struct UnreadableDocument {
    std::string file;
    std::string reason;
};

// A stored yearly document that also lists fixings dated in other years: it answers for its
// own year only, so those are passed over.
struct OtherYearsFixings {
    std::string file;
    int year = 0;           // the document's year
    std::size_t count = 0;  // the fixings of other years it lists
};

// Whole days first..last, both included.
struct DaySpan {
    long first = 0;
    long last = 0;
};

struct RatesHistory {
    std::vector<double> dates;                   // fixing days (whole days since 1899-12-30), newest first
    std::vector<HistoryColumn> columns;          // in the newest fixing's order, codes it lacks after them
    std::vector<UnreadableDocument> unreadable;  // stored yearly documents it had to pass over
    std::vector<OtherYearsFixings> otherYears;   // stored yearly documents with fixings of other years
    // The days the stored yearly documents answer for, oldest first: a day inside with no
    // fixing had none. Past them only the calendar says which days should have one.
    std::vector<DaySpan> answered;
    // The newest fixing the bank can have published when this was read (NewestFixingOut).
    long newestPublished = 0;
};

// The first of `days` whole days that end with lastDay, as "the last 30 days" counts them: the
// first day a range of the History window or of the companion's table shows. Fewer than one day
// is the last day alone.
inline double FirstDayOfRange(double lastDay, long days)
{
    return lastDay - static_cast<double>(days < 1 ? 1 : days) + 1;
}

// What fetching the due yearly documents came to.
struct HistoryFetch {
    std::vector<int> fetched;           // years whose new document replaced the stored one (not those
                                        // the bank said were unchanged since the stored one: 304)
    std::vector<int> failed;            // years whose fetch failed; what was stored stays
    std::vector<FetchResult> failures;  // why, in the order of failed
};

// One chosen rate of a fixing day, as HistoryStore::ReadDays hands them over.
struct ChosenRate {
    std::string currency;
    HistoryCell cell;
};

// The yearly documents of one program folder. Copies what it needs from the engine when made, so
// it can be handed to a worker thread; give that thread its own Platform (MakePlatform()), as
// an XmlDocument or an HttpClient serves one thread at a time.
class HistoryStore {
public:
    HistoryStore(Platform& platform, const RatesEngine& engine);

    // <program folder>/history, "" when the program folder is unknown.
    const std::string& Folder() const { return m_folder; }
    // The stored document of a year, <folder>/nbrfxratesYYYY.xml; "" without a folder.
    std::string YearFile(int year) const;
    // The year's address beside the daily document's: <...>/files/xml/years/nbrfxratesYYYY.xml.
    std::string YearUrl(int year) const;

    // The years of firstDay..lastDay (whole days; none after today, none before the bank's first
    // yearly document) whose document must be fetched now: one not stored yet; the current
    // year's (or one fetched before its year ended) once the refresh time of day has come, when
    // the bank can have published a fixing newer than its newest, once per publication.
    // A past year is due, whatever the time of day, until its document is complete: it holds the
    // year's last banking day, or was fetched after the year ended.
    std::vector<int> DueYears(double firstDay, double lastDay) const;
    // Fetches the due years' documents; a year whose fetch fails keeps what was stored.
    HistoryFetch FetchDue(double firstDay, double lastDay);
    // Fetches one year's document; Ok when a usable one replaced the stored one, or (the current
    // year's, asked for with the stored copy's validators) when the bank answered 304.
    FetchResult FetchYear(int year);

    // The chosen currencies (the pop-up's rule: the codes that are substrings of currencies,
    // byte for byte) for the fixing days firstDay..lastDay (whole days, both included), from
    // what is stored; the stored daily document adds its fixing when it is newer than the
    // yearly documents'. Never fetches; a missing or unreadable year is a gap.
    RatesHistory Read(const std::string& currencies, double firstDay, double lastDay) const;
    // What Read finds, a fixing day at a time: onDay gets each day's chosen rates (each code once,
    // in the document's order), newest day first, and no day is kept. The answer holds all but
    // the columns.
    RatesHistory ReadDays(const std::string& currencies, double firstDay, double lastDay,
                          const std::function<void(long day, const std::vector<ChosenRate>& rates)>& onDay) const;

private:
    // The newest fixing the bank had published when the year's stored document was fetched: as
    // FetchDue recorded it, else (a store an older build wrote) by the file's time.
    std::optional<long> FetchedAfter(int year) const;
    // The year's stored document, whose newest fixing is newest and which was fetched after the
    // publication fetchedAfter (FetchedAfter), lists every fixing of the year.
    static bool YearComplete(int year, std::optional<long> newest, std::optional<long> fetchedAfter);
    // The stored document's newest fixing of the year, yyyy-mm-dd; "" when it has none.
    std::string NewestFixingText(int year) const;

    Platform& m_platform;
    std::string m_attemptsFile;
    std::string m_folder;
    std::string m_dailyUrl;
    std::string m_dailyFile;
    double m_refreshTime;
    char m_separator;
};

}  // namespace pelivar
