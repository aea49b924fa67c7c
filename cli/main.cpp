// pelivar-rates: the terminal companion of the tray program. It reads the same settings and the
// same stored document, fetches the same way, and prints the text the pop-up shows.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "Engine.h"
#include "Errors.h"
#include "TerminalText.h"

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
                 "fetch failed, the stored document has a bad date or the rates could not be\n"
                 "written, 2 for a usage error.\n");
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
    Print(stderr, std::string("pelivar-rates: cannot write to standard output") +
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
            return EndWith(0);
        }
        if (option == "--version") {
            Print(stdout, "pelivar-rates " PELIVAR_VERSION "\n");
            return EndWith(0);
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
    if (mode == Mode::Check) {
        SignalsStopTheFetch signals(*platform.http);
        engine.TrayTip = [&status](const std::string& tip) {
            Print(stderr, tip + "\n");
            if (tip == pelivar::TipRefreshError)
                status = 1;
        };
        try {
            engine.CheckRefresh();
        } catch (const std::exception& error) {
            // The message may quote the stored document.
            Print(stderr, pelivar::TerminalText(pelivar::ErrorReportText(error.what())) + "\n");
            return 1;
        }
    } else if (mode == Mode::Refresh) {
        SignalsStopTheFetch signals(*platform.http);
        const bool ok = engine.DownloadFile(engine.Url, engine.RatesFile);
        Print(stderr, ok ? "Successfully refreshed!\n" : "Error! Tray again to refresh!\n");
        status = ok ? 0 : 1;
    }
    PrintCaption(engine.RatesCaption());
    return EndWith(status);
}
