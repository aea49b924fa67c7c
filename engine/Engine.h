#pragma once
// The rates engine: the program's state, its settings file, the stored rates document,
// the daily refresh decision and the fetch. The front ends (tray program, terminal
// companion) own one engine each and call it on their one thread.

#include <functional>
#include <optional>
#include <string>

#include "engine/FetchResult.h"
#include "engine/Platform.h"
#include "engine/RefreshOutcome.h"
#include "engine/RefreshSchedule.h"
#include "engine/Settings.h"

namespace pelivar {

// Pop-up text when the stored document cannot be read.
extern const char* const NoDataText;
// Date assumed for a stored document whose date cannot be read.
extern const char* const FallbackDate;
// Largest body accepted as a rates document (the bank's biggest, the yearly file, is ~350 KB).
constexpr std::size_t MaxDocumentSize = 8u * 1024u * 1024u;

class RatesEngine {
public:
    // Uses the platform's services; they must outlive the engine.
    explicit RatesEngine(Platform& platform);

    // State, with the values it has before any file is read (engine/Settings.h).
    std::string Currencies = CurrencySetting::State;
    double RefreshTime;  // only the time of day counts; the moment the engine was made
    std::string RatesFile = RatesFolderSetting::State;
    bool AutoRefresh = RefreshTypeSetting::State;
    std::string VatRate = VatSetting::State;
    bool Notify = NotifySetting::State;
    std::string Thresholds = ThresholdsSetting::State;
    std::string TopBarCurrency = TopBarSetting::State;

    // Address of the daily document: the settings file's "url" when it is acceptable, else the
    // built-in RatesUrl.
    std::string Url;
    // Why the settings file's "url" was refused, in words; "" when it was not.
    std::string UrlProblem;
    // Told what an automatic fetch does (CheckRefresh, or its steps below): Refreshing as it
    // starts, then Refreshed or Failed.
    std::function<void(RefreshOutcome)> OnRefresh;

    // The user's application-data folder without a trailing separator, "" when unknown.
    std::string GetAppDataFolder() const;
    // <application-data folder>/Pelivar, "" when the folder is unknown.
    std::string ProgramFolder() const;
    // <application-data folder>/Pelivar/exval.ini, "" when the folder is unknown.
    std::string SettingsPath() const;
    // Creates the program folder when it is missing; false when that failed or the folder is unknown.
    bool PrepareProgramFolder() const;

    // The start of either front end: creates the program folder when it is missing and fills the
    // state from the settings file in it. False, with the state's defaults kept and no folder
    // made, when the application-data folder is unknown.
    bool LoadStartupSettings();
    // The language the program speaks: the settings file's "language" when it names one the
    // program has, else the user's (UserLanguage()).
    Language ChosenLanguage(Language userLanguage) const;
    // Why there is no program folder, in words, when the system can say; "" otherwise.
    std::string ProgramFolderProblem() const;
    // Fills the state from the settings file; never fails on bad or missing input.
    void LoadSettings(const std::string& iniPath);
    // Writes "currency", "refreshtime" and the notices' keys (those still absent only when set);
    // throws WriteError naming iniPath when a write fails.
    void SaveSettings(const std::string& iniPath);
    // Writes "vat" (what the Invoice rate window sets); throws WriteError naming iniPath when the
    // write fails.
    void SaveVatRate(const std::string& iniPath);

    // Reads the rates document: its date and one line per listed currency, or "" and NoDataText.
    struct Rates {
        std::string date;
        std::string text;
    };
    Rates ReadRates(const std::string& fileName, std::string currencies);
    // The pop-up caption for the stored document and the chosen currencies (CR LF line ends).
    std::string RatesCaption();

    // Makes the services a worker thread fetches with: its own, as an XML document or an HTTP
    // client serves one thread at a time. MakePlatform unless a test says otherwise.
    std::function<Platform()> MakeWorkerPlatform = MakePlatform;

    // Whether an automatic fetch is due now (RefreshSchedule.h says when): reads the stored
    // document's date and the last automatic attempt, fetches nothing. Throws DateError for a
    // malformed stored date once the refresh time has come.
    bool RefreshDue();
    // Keeps what an automatic fetch brought, for the next RefreshDue here and in the other
    // front end; storedBefore is the stored document's day before the fetch.
    void RecordAutomaticFetch(const FetchResult& result, std::optional<long> storedBefore);
    // The automatic fetch's steps around its download, for CheckRefresh and a front end that
    // downloads on a worker thread. Begin reports Refreshing through OnRefresh and returns the
    // stored day; End records what the download brought and reports Refreshed or Failed.
    std::optional<long> BeginAutomaticFetch();
    void EndAutomaticFetch(const FetchResult& result, std::optional<long> storedBefore);
    // The stored document's day, when it has a real one.
    std::optional<long> StoredDay();
    // Fetches the document when RefreshDue says so, on this thread; reports through OnRefresh
    // and returns what the fetch came to (nothing when none was due). Throws DateError as
    // RefreshDue does.
    std::optional<FetchResult> CheckRefresh();
    // Fetches url into fileName; Ok only when a usable rates document (dated with a real
    // calendar date no later than tomorrow) replaced the file, else it says why.
    FetchResult DownloadFile(const std::string& url, const std::string& fileName);
    // The last automatic attempt: the newer of this process's and the program folder's.
    std::optional<RefreshAttempt> LastAttempt() const;
    // Where the notices' memory is kept: <program folder>/notices.ini, "" when unknown.
    std::string NoticesPath() const;
    // The automatic fetch of the daily document from Url into RatesFile. Conditional when the
    // stored copy's validators are kept (a 304 is Ok with notModified, nothing written); when
    // the stored copy is more than one fixing behind what the bank has published, the ten-day
    // document instead (newest fixing first, so it reads as a daily one), and the daily one
    // only when the server has no usable ten-day document. Keeps the validators of what it stored.
    FetchResult AutomaticDownload();
    // Where the last automatic attempt is kept: <program folder>/refresh.ini, "" when unknown.
    std::string AttemptsPath() const;

    // The "date" attribute of the rates node, found by the reader's path.
    enum class DateLookup { Found, Unreadable, NoDataSet };
    DateLookup ReadDocumentDate(const std::string& fileName, std::string& date);

private:
    // Fetches a rates document from url into fileName, conditionally with ifChanged. With
    // tenDaysAfter (a ten-day document stored as the daily one) its first fixing must also be its
    // newest, and newer than that day.
    FetchResult FetchRatesDocument(const std::string& url, const std::string& fileName, const HttpValidators& ifChanged,
                                   std::optional<long> tenDaysAfter);
    // Keeps the validators of what a successful fetch from url stored in RatesFile.
    void KeepValidators(const FetchResult& result, const std::string& url);

    Platform& m_platform;
    // The last automatic attempt of this process, for when the program folder cannot keep it.
    std::optional<RefreshAttempt> m_lastAttempt;
};

}  // namespace pelivar
