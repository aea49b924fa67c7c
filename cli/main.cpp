// pelivar-rates: the terminal companion of the tray program. It reads the same settings and the
// same stored document, fetches the same way, and prints the text the pop-up shows.

#include <clocale>
#include <cstdio>
#include <string>

#include "DateTime.h"
#include "Engine.h"
#include "Errors.h"

namespace {

const char* const Usage = "usage: pelivar-rates [--offline | --refresh | --help | --version]";

// stdio rather than iostreams: they would make the Windows program four times its size.
void Print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

void PrintHelp()
{
    Print(stdout, std::string(Usage) + "\n\n"
                 "Prints the National Bank of Romania's exchange rates for the currencies chosen in\n"
                 "Pelivar, from the document the tray program keeps.\n\n"
                 "  (no option)  fetch a new document when one is due (after the daily refresh time,\n"
                 "               when the stored one is older than today), then print the rates\n"
                 "  --refresh    fetch the document now, then print the rates\n"
                 "  --offline    print the stored rates without fetching\n"
                 "  --help       show this help\n"
                 "  --version    show the version\n\n"
                 "Status lines and errors go to standard error. Exit status: 0 on success, 1 when a\n"
                 "fetch failed or the stored document has a bad date, 2 for a usage error.\n");
}

// The pop-up's caption with each CR LF written as one newline.
void PrintCaption(const std::string& caption)
{
    std::string text;
    text.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n')
            continue;
        text += caption[i];
    }
    Print(stdout, text);
}

// Says why the no-data text shows when nothing was fetched, so a first run is not a riddle.
void PrintNoRatesHint(pelivar::RatesEngine& engine, const pelivar::Platform& platform)
{
    std::string date;
    if (engine.ReadDocumentDate(engine.RatesFile, date) == pelivar::RatesEngine::DateLookup::Unreadable)
        Print(stderr, "No rates stored yet: they are fetched from " +
                          platform.timeText->Format(pelivar::TimeOfDay(engine.RefreshTime)) +
                          " each day, or now with --refresh.\n");
    else
        Print(stderr, "The stored document holds no readable rates: fetch it again with --refresh.\n");
}

enum class Mode { Check, Refresh, Offline };

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");

    Mode mode = Mode::Check;
    if (argc > 2) {
        Print(stderr, std::string(Usage) + "\n");
        return 2;
    }
    if (argc == 2) {
        const std::string option = argv[1];
        if (option == "--help" || option == "-h") {
            PrintHelp();
            return 0;
        }
        if (option == "--version") {
            Print(stdout, "pelivar-rates " PELIVAR_VERSION "\n");
            return 0;
        }
        if (option == "--offline")
            mode = Mode::Offline;
        else if (option == "--refresh")
            mode = Mode::Refresh;
        else {
            Print(stderr, "pelivar-rates: unknown option '" + option + "'\n" + Usage + "\n");
            return 2;
        }
    }

    pelivar::Platform platform = pelivar::MakePlatform();
    pelivar::RatesEngine engine(platform);
    // The same start as the tray program's, but the settings are only read, never written.
    if (!engine.GetAppDataFolder().empty()) {
        engine.PrepareProgramFolder();
        engine.LoadSettings(engine.SettingsPath());
    }

    int status = 0;
    bool fetched = mode == Mode::Refresh;
    if (mode == Mode::Check) {
        engine.TrayTip = [&status, &fetched](const std::string& tip) {
            fetched = true;
            Print(stderr, tip + "\n");
            if (tip == pelivar::TipRefreshError)
                status = 1;
        };
        try {
            engine.CheckRefresh();
        } catch (const std::exception& error) {
            Print(stderr, pelivar::ErrorReportText(error.what()) + "\n");
            return 1;
        }
    } else if (mode == Mode::Refresh) {
        const bool ok = engine.DownloadFile(engine.Url, engine.RatesFile);
        Print(stderr, ok ? "Successfully refreshed!\n" : "Error! Tray again to refresh!\n");
        status = ok ? 0 : 1;
    }
    const std::string caption = engine.RatesCaption();
    PrintCaption(caption);
    if (!fetched && caption.find(pelivar::NoDataText) != std::string::npos)
        PrintNoRatesHint(engine, platform);
    return status;
}
