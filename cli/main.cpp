// pelivar-rates: the terminal companion of the tray program. It reads the same settings and the
// same stored document, fetches the same way, and prints the text the pop-up shows.

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ApplicableFixing.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "cli/AverageCommand.h"
#include "engine/LanguageForms.h"
#include "cli/InvoiceRateCommand.h"
#include "engine/HistoryTable.h"
#include "cli/PassedOverText.h"
#include "engine/RatesHistory.h"
#include "engine/Translation.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalText.h"

namespace {

using pelivar::FormatText;
using pelivar::Print;
using pelivar::Tr;

std::string Usage()
{
    return Tr(
        "usage: pelivar-rates [--offline | --refresh | --help | --version]\n"
        "       pelivar-rates --history [DAYS] [--offline]\n"
        "       pelivar-rates --for DATE [--rule RULE] [--decimal-comma] [--offline]\n"
        "       pelivar-rates --average YEAR[-MONTH] [--decimal-comma] [--offline]");
}

constexpr long DefaultHistoryDays = 30;
// About a hundred years: as far back as anyone could mean, and no number that overflows.
constexpr long MaxHistoryDays = 36525;

// Every line within 79 columns, so that an 80-column terminal never wraps one.
void PrintHelp()
{
    Print(stdout, Usage() + "\n\n" +
                      Tr("Prints the National Bank of Romania's exchange rates for the currencies\n"
                         "chosen in Pelivar, from the document the tray program keeps.\n\n"
                         "  (no option)  fetch a new document when one is due (after the daily\n"
                         "               refresh time, when the bank can have published newer\n"
                         "               rates), then print the rates\n"
                         "  --refresh    fetch the document now, then print the rates\n"
                         "  --offline    print the stored rates without fetching\n"
                         "  --history [DAYS]\n"
                         "               print the chosen currencies' rates of the last DAYS days\n"
                         "               (default 30), newest first, as tab-separated values, a\n"
                         "               column per currency and multiplier; fetches the bank's\n"
                         "               yearly documents that are due first, unless --offline\n"
                         "  --for DATE   print the rates that apply to an invoice dated DATE\n"
                         "               (yyyy-mm-dd, today or tomorrow): the bank's fixing of the\n"
                         "               banking day before it; fetches the yearly documents that\n"
                         "               are due, unless --offline\n"
                         "  --rule RULE  with --for: invoice (the default, as above), day (the fixing\n"
                         "               of DATE itself, or the one that applies on a day without\n"
                         "               one) or month-end (the fixing of the last banking day of\n"
                         "               DATE's month)\n"
                         "  --average YEAR[-MONTH]\n"
                         "               print the chosen currencies' average rates of a month (the\n"
                         "               mean of its fixings) or a year (the mean of its monthly\n"
                         "               averages), as the bank computes them, to 4 decimals\n"
                         "  --decimal-comma\n"
                         "               with --for or --average: write the rates as 5,0960\n"
                         "  -h, --help   show this help\n"
                         "  --version    show the version\n\n"
                         "Status lines and errors go to standard error. Exit status: 0 on success,\n"
                         "1 when a fetch failed, the stored document has a bad date or the rates\n"
                         "could not be written (with --history: when no rates at all could be had\n"
                         "for the days; with --for: when the rates for the date are not published\n"
                         "or not stored; with --average: when fixings of the period are missing or\n"
                         "it has not begun), 2 for a usage error. An answer whose fixing is more\n"
                         "than five days older than the date asked says so on standard error:\n"
                         "stored fixings are missing.\n"));
}

// The pop-up's caption with each CR LF written as one newline; what comes from the document
// goes to the terminal as plain text.
void PrintCaption(const std::string& caption)
{
    std::string text;
    text.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n')
            continue;
        text += caption[i];
    }
    Print(stdout, pelivar::TerminalText(text));
}

// The answer is what goes to standard output: when it could not be written (a full disk, a
// closed output) the run failed, whatever came before.
int EndWith(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int error = errno;
    Print(stderr, std::string("pelivar-rates: ") + Tr("cannot write to standard output") +
                      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) + "\n");
    return 1;
}

// Ctrl+C or a polite kill during a fetch first ends the fetch, so that its temporary file goes;
// the program then ends as that signal ends it.
pelivar::HttpClient* g_fetch = nullptr;
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void StopFetch(int signal)
{
    g_stopSignal = signal;
    g_fetch->Cancel();
}

class SignalsStopTheFetch {
public:
    explicit SignalsStopTheFetch(pelivar::HttpClient& http)
    {
        g_fetch = &http;
        for (int i = 0; i < 2; ++i) {
            m_previous[i] = std::signal(Signals[i], StopFetch);
            if (m_previous[i] == SIG_IGN)  // started to ignore it (nohup, a background job)
                std::signal(Signals[i], SIG_IGN);
        }
    }
    // Puts the signals' handling back; one that came during the fetch now ends the program.
    ~SignalsStopTheFetch()
    {
        for (int i = 0; i < 2; ++i)
            std::signal(Signals[i], m_previous[i]);
        if (g_stopSignal != 0)
            std::raise(g_stopSignal);
    }

private:
    static constexpr int Signals[2] = {SIGINT, SIGTERM};
    void (*m_previous[2])(int) = {};
};

// Says why the no-data text shows when nothing was fetched, so a first run is not a riddle.
void PrintNoRatesHint(pelivar::RatesEngine& engine, const pelivar::Platform& platform)
{
    std::string date;
    const pelivar::RatesEngine::DateLookup lookup = engine.ReadDocumentDate(engine.RatesFile, date);
    // A file the reader refuses is named, with the reader's words, as no missing one could be.
    const std::string why = platform.xml->LoadError();
    // Whether a file is there is asked of its time: opening a FIFO would wait for a writer.
    const bool stored = lookup == pelivar::RatesEngine::DateLookup::Unreadable && !why.empty() &&
                        platform.files->ModifiedUtc(engine.RatesFile).has_value();
    if (stored) {
        Print(stderr, pelivar::TerminalText(FormatText(
                          Tr("The stored document could not be read ({0}): fetch it again with --refresh.\n"), {why})));
    } else if (const std::string noFolder = engine.ProgramFolderProblem();
               engine.RatesFile.empty() && !noFolder.empty()) {
        Print(stderr, pelivar::ErrorReportText(noFolder) + "\n");
    } else if (lookup == pelivar::RatesEngine::DateLookup::Unreadable) {
        Print(stderr,
              FormatText(Tr("No rates stored yet: they are fetched from {0} each day, or now with --refresh.\n"),
                         {platform.timeText->Format(pelivar::TimeOfDay(engine.RefreshTime))}));
    } else {
        Print(stderr, Tr("The stored document holds no readable rates: fetch it again with --refresh.\n"));
    }
}

// One line on standard error: why the fetch failed, and what is shown instead.
void PrintFetchFailure(pelivar::RatesEngine& engine, const pelivar::FetchResult& result)
{
    std::string date;
    const bool stored = engine.ReadDocumentDate(engine.RatesFile, date) == pelivar::RatesEngine::DateLookup::Found;
    Print(stderr, pelivar::TerminalText(
                      "pelivar-rates: " + pelivar::FetchFailureText(result) + "; " +
                      (stored ? FormatText(Tr("showing the stored rates of {0}"), {pelivar::WrittenDateText(date)})
                              : Tr("no rates stored"))) +
                      "\n");
}

enum class Mode { Check, Refresh, Offline, History, ForDay, Average };

int UsageError(const std::string& message)
{
    Print(stderr, "pelivar-rates: " + message + "\n" + Usage() + "\n");
    return 2;
}

// A count of days: digits only, 1 to MaxHistoryDays.
bool ParseDays(const std::string& text, long& days)
{
    if (text.empty() || text.size() > 6)
        return false;
    days = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        days = days * 10 + (c - '0');
    }
    return days >= 1 && days <= MaxHistoryDays;
}

// A column of the table: one currency at one multiplier, so that every value in it counts the
// same amount of that currency.
struct TableColumn {
    int multiplier;
    std::string header;  // "HUF", "100 HUF"
};

// The table's columns, a column per currency and multiplier: where the bank changed a currency's
// multiplier inside the range, the newest multiplier's column comes first and the older ones
// follow it, each value as published. Gathered a day at a time, newest first.
class TableColumns {
public:
    void Add(const std::vector<pelivar::ChosenRate>& rates)
    {
        for (const pelivar::ChosenRate& rate : rates) {
            const auto [code, added] = m_codes.emplace(rate.currency, m_multipliers.size());
            if (added)
                m_multipliers.push_back({rate.currency, {}});
            std::vector<int>& multipliers = m_multipliers[code->second].second;
            if (std::find(multipliers.begin(), multipliers.end(), rate.cell.multiplier) == multipliers.end())
                multipliers.push_back(rate.cell.multiplier);
        }
    }

    // Each code's columns after the earlier codes', in the order they were met.
    std::vector<TableColumn> Columns() const
    {
        std::vector<TableColumn> columns;
        for (const auto& [currency, multipliers] : m_multipliers)
            for (const int multiplier : multipliers)
                columns.push_back({multiplier, pelivar::RateLabel(currency, multiplier)});
        return columns;
    }

    // Where a rate's value goes, nullopt for a code or multiplier not met when gathering.
    std::optional<std::size_t> Place(const pelivar::ChosenRate& rate) const
    {
        const auto code = m_codes.find(rate.currency);
        if (code == m_codes.end())
            return std::nullopt;
        std::size_t place = 0;
        for (std::size_t i = 0; i < code->second; ++i)
            place += m_multipliers[i].second.size();
        const std::vector<int>& multipliers = m_multipliers[code->second].second;
        const auto found = std::find(multipliers.begin(), multipliers.end(), rate.cell.multiplier);
        if (found == multipliers.end())
            return std::nullopt;
        return place + static_cast<std::size_t>(found - multipliers.begin());
    }

private:
    std::unordered_map<std::string, std::size_t> m_codes;                 // code -> its place below
    std::vector<std::pair<std::string, std::vector<int>>> m_multipliers;  // code, multipliers met
};

// The chosen currencies' rates of the last days days as tab-separated values: a header row,
// then one row per fixing day, newest first.
int PrintHistory(pelivar::Platform& platform, pelivar::RatesEngine& engine, long days, bool offline)
{
    pelivar::HistoryStore store(platform, engine);
    const double today = pelivar::DayStart(pelivar::WholeDay(platform.clock->Now()));
    const double firstDay = pelivar::FirstDayOfRange(today, days);
    if (store.Folder().empty()) {
        Print(stderr, std::string("pelivar-rates: ") + Tr("no rates: the program folder is unknown") + "\n");
        return 1;
    }

    pelivar::HistoryFetch fetch;
    if (!offline) {
        SignalsStopTheFetch signals(*platform.http);
        fetch = store.FetchDue(firstDay, today);
    }
    if (!fetch.failed.empty()) {
        Print(stderr, "pelivar-rates: " +
                          FormatText(Tr("the bank's rates of {0} could not be fetched ({1}); what was stored is shown"),
                                     {pelivar::YearListText(fetch.failed),
                                      pelivar::TerminalText(pelivar::FetchFailureText(fetch.failures.front()))}) +
                          "\n");
    }

    // Two readings, so that no day is kept: the first finds the columns, the second writes
    // each row as it is read.
    TableColumns gathered;
    const auto gather = [&](const std::vector<pelivar::ChosenRate>& rates) { gathered.Add(rates); };
    const pelivar::RatesHistory history =
        store.ReadDays(engine.Currencies, firstDay, today,
                       [&](long, const std::vector<pelivar::ChosenRate>& rates) { gather(rates); });
    Print(stderr, pelivar::PassedOverText(history));
    // A hole inside the table is said, never left for the reader to miss.
    for (const pelivar::DaySpan& hole :
         pelivar::MissingFixings(history, pelivar::WholeDay(firstDay), pelivar::WholeDay(today)))
        Print(stderr, "pelivar-rates: " + pelivar::MissingFixingsText(hole) +
                          (offline ? Tr(" (run without --offline to fetch them)") : "") + "\n");
    if (history.dates.empty()) {
        Print(stderr, "pelivar-rates: " +
                          FormatText(offline ? Tr("no rates stored for the last {0} days")
                                             : Tr("no rates to be had for the last {0} days"),
                                     {std::to_string(days)}) +
                          "\n");
        return 1;
    }

    // A fetch of another program can replace a stored document between the two readings, the
    // daily one or a year's with newer fixings, whose rates can need a column the first reading
    // did not find (a multiplier changed). So the newest rows are held until more than a year of
    // them has shown that each rate has its column; when one has none, the columns are found
    // again before anything is written.
    constexpr std::size_t HeldRows = 400;
    constexpr int Readings = 3;
    for (int reading = 1;; ++reading) {
        const std::vector<TableColumn> columns = gathered.Columns();
        std::string header = "date";
        // GCC 12 warns of an overlap that cannot happen in std::string's concatenation: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (const TableColumn& column : columns)
            header += "\t" + pelivar::TerminalFieldText(column.header);
#pragma GCC diagnostic pop
        header += "\n";
        std::vector<std::string> held;
        bool written = false;
        bool unplaced = false;
        const auto write = [&] {
            Print(stdout, header);
            for (const std::string& row : held)
                Print(stdout, row);
            held.clear();
            written = true;
        };
        std::vector<std::string> fields(columns.size());
        store.ReadDays(engine.Currencies, firstDay, today,
                       [&](long day, const std::vector<pelivar::ChosenRate>& rates) {
                           if (unplaced && !written)
                               return;  // read again
                           for (std::string& field : fields)
                               field.clear();
                           for (const pelivar::ChosenRate& rate : rates) {
                               if (const std::optional<std::size_t> place = gathered.Place(rate))
                                   fields[*place] = pelivar::TerminalFieldText(rate.cell.text);
                               else
                                   unplaced = true;
                           }
                           std::string row = pelivar::IsoDayText(day);
                           for (const std::string& field : fields)
                               row += "\t" + field;
                           row += "\n";
                           if (written) {
                               Print(stdout, row);
                           } else {
                               held.push_back(std::move(row));
                               if (held.size() == HeldRows && !unplaced)
                                   write();
                           }
                       });
        if (unplaced && !written && reading < Readings) {
            gathered = TableColumns();
            store.ReadDays(engine.Currencies, firstDay, today,
                           [&](long, const std::vector<pelivar::ChosenRate>& rates) { gather(rates); });
            continue;
        }
        if (!written)
            write();
        if (unplaced) {
            Print(stderr, std::string("pelivar-rates: ") +
                              Tr("the stored rates changed while they were printed; run the command again") + "\n");
            return 1;
        }
        break;
    }
    return EndWith(0);
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    pelivar::Platform platform = pelivar::MakePlatform();
    pelivar::RatesEngine engine(platform);
    pelivar::UseLanguage(engine.ChosenLanguage(pelivar::UserLanguage()));

    Mode mode = Mode::Check;
    bool offline = false;
    long days = DefaultHistoryDays;
    std::string forDate;
    bool decimalComma = false;
    std::optional<pelivar::RateRule> rule;
    std::optional<pelivar::AverageRequest> average;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintHelp();
        return EndWith(0);
    }
    if (args.size() == 1 && args[0] == "--version") {
        Print(stdout, "pelivar-rates " PELIVAR_VERSION "\n");
        return EndWith(0);
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--offline" && !offline && mode != Mode::Refresh) {
            offline = true;
        } else if (option == "--refresh" && mode == Mode::Check && !offline) {
            mode = Mode::Refresh;
        } else if (option == "--history" && mode == Mode::Check) {
            mode = Mode::History;
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 && !ParseDays(args[++i], days))
                return UsageError(
                    FormatText(Tr("DAYS must be a whole number from 1 to {0}"), {std::to_string(MaxHistoryDays)}));
        } else if (option == "--for" && mode == Mode::Check && i + 1 < args.size()) {
            mode = Mode::ForDay;
            forDate = args[++i];
        } else if (option == "--average" && mode == Mode::Check && i + 1 < args.size()) {
            mode = Mode::Average;
            average = pelivar::AveragePeriod(args[++i]);
            if (!average)
                return UsageError(Tr("the period must be a year written yyyy or a month written yyyy-mm"));
        } else if (option == "--rule" && !rule && i + 1 < args.size()) {
            rule = pelivar::ParseRateRule(args[++i]);
            if (!rule)
                return UsageError(Tr("RULE must be invoice, day or month-end"));
        } else if (option == "--decimal-comma" && !decimalComma) {
            decimalComma = true;
        } else if (option == "--offline" || option == "--refresh" || option == "--history" || option == "--for" ||
                   option == "--average" || option == "--rule" || option == "--help" || option == "-h" ||
                   option == "--version") {
            Print(stderr, Usage() + "\n");  // options that do not go together
            return 2;
        } else {
            return UsageError(FormatText(Tr("unknown option '{0}'"), {option}));
        }
    }
    if (decimalComma && mode != Mode::ForDay && mode != Mode::Average)
        return UsageError(Tr("--decimal-comma goes with --for or --average"));
    if (rule && mode != Mode::ForDay)
        return UsageError(Tr("--rule goes with --for"));
    if (mode == Mode::Check && offline)
        mode = Mode::Offline;

    // The same start as the tray program's, but the settings are only read, never written.
    engine.LoadStartupSettings();
    if (!engine.UrlProblem.empty())
        Print(stderr, "pelivar-rates: " + pelivar::TerminalText(engine.UrlProblem) + "\n");
    if (mode == Mode::History)
        return PrintHistory(platform, engine, days, offline);
    if (mode == Mode::ForDay) {
        const std::optional<long> day = pelivar::InvoiceDay(forDate, *platform.clock);
        if (!day)
            return UsageError(Tr("DATE must be a real date written yyyy-mm-dd, or today or tomorrow"));
        const pelivar::CommandOutput output = pelivar::InvoiceRateCommand(
            platform, engine, {*day, offline, decimalComma, rule.value_or(pelivar::RateRule::Invoice)},
            [&platform](const std::function<void()>& fetch) {
                SignalsStopTheFetch signals(*platform.http);
                fetch();
            });
        Print(stderr, output.err);
        Print(stdout, output.out);
        return EndWith(output.status);
    }

    if (mode == Mode::Average) {
        average->offline = offline;
        average->decimalComma = decimalComma;
        const pelivar::CommandOutput output =
            pelivar::AverageCommand(platform, engine, *average, [&platform](const std::function<void()>& fetch) {
                SignalsStopTheFetch signals(*platform.http);
                fetch();
            });
        Print(stderr, output.err);
        Print(stdout, output.out);
        return EndWith(output.status);
    }

    int status = 0;
    bool fetched = mode == Mode::Refresh;
    if (mode == Mode::Check) {
        SignalsStopTheFetch signals(*platform.http);
        try {
            // A terminal hears nothing of a fetch that went well; a failed one says why.
            if (const std::optional<pelivar::FetchResult> result = engine.CheckRefresh()) {
                fetched = true;
                if (!result->Ok()) {
                    PrintFetchFailure(engine, *result);
                    Print(stderr, std::string(pelivar::RefreshOutcomeText(pelivar::RefreshOutcome::Failed)) + "\n");
                    status = 1;
                }
            }
        } catch (const std::exception& error) {
            // The message may quote the stored document.
            Print(stderr, pelivar::TerminalText(pelivar::ErrorReportText(error.what())) + "\n");
            return 1;
        }
    } else if (mode == Mode::Refresh) {
        SignalsStopTheFetch signals(*platform.http);
        const pelivar::FetchResult result = engine.DownloadFile(engine.Url, engine.RatesFile);
        if (!result.Ok())
            PrintFetchFailure(engine, result);
        Print(stderr, std::string(pelivar::ManualRefreshText(result.Ok())) + "\n");
        status = result.Ok() ? 0 : 1;
    }
    const std::string caption = engine.RatesCaption();
    PrintCaption(caption);
    if (!fetched && caption.find(pelivar::NoDataText) != std::string::npos)
        PrintNoRatesHint(engine, platform);
    return EndWith(status);
}
