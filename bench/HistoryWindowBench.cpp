// Opening the History window to its first full paint, with five years of the bank's yearly
// documents stored (every weekday, 34 rates a day, five of them chosen): the stored documents
// read, the layout computed and every chart painted with QPainter, while the window's worker
// looks at what is due. Run by run-history-window.sh.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "ui/history/EngineHistorySource.h"
#include "ui/history/HistoryWindow.h"
#include "engine/Platform.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

const char* const Codes[] = {"AED", "AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EGP", "EUR", "GBP",
                             "HUF", "INR", "JPY", "KRW", "MDL", "MXN", "NOK", "NZD", "PLN", "RSD", "RUB", "SEK",
                             "THB", "TRY", "UAH", "USD", "XAU", "XDR", "ZAR", "HKD", "ILS", "ISK"};

std::string YearlyDocument(int year, double lastDay)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataSet xmlns=\"http://www.bnr.ro/xsd\">\n"
        "<Header><Publisher>National Bank of Romania</Publisher><PublishingDate>" +
        std::to_string(year) +
        "-12-31</PublishingDate><MessageType>DR</MessageType></Header>\n<Body>\n"
        "<Subject>Reference rates</Subject>\n<OrigCurrency>RON</OrigCurrency>\n";
    for (double day = EncodeDate(year, 1, 1); day <= EncodeDate(year, 12, 31) && day <= lastDay; ++day) {
        const long weekday = static_cast<long>(day) % 7;  // 0 Saturday, 1 Sunday
        if (weekday < 2)
            continue;
        const CalendarDate date = DecodeDate(day);
        char line[160];
        std::snprintf(line, sizeof line, "<Cube date=\"%04d-%02d-%02d\">\n", date.year, date.month, date.day);
        text += line;
        int i = 0;
        for (const char* code : Codes) {
            const double value = (1 + i % 7) * (1 + 0.05 * std::sin(day / (20.0 + i)));
            const bool perHundred = std::string(code) == "HUF" || std::string(code) == "JPY";
            std::snprintf(line, sizeof line, "<Rate currency=\"%s\"%s>%.4f</Rate>\n", code,
                          perHundred ? " multiplier=\"100\"" : "", value);
            text += line;
            ++i;
        }
        text += "</Cube>\n";
    }
    return text + "</Body>\n</DataSet>\n";
}

struct Stored {
    std::string home;
    Stored()
    {
        char folder[] = "/tmp/pelivar-bench-history-XXXXXX";
        home = mkdtemp(folder);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
};

void OpenWindow(benchmark::State& state, HistoryRange range)
{
    static Stored stored;
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    engine.PrepareProgramFolder();
    engine.Currencies = "EUR,USD,HUF,GBP,XAU";
    engine.RefreshTime = EncodeTime(23, 59, 59);  // nothing is due: no fetch competes
    const double today = static_cast<double>(WholeDay(platform.clock->Now()));
    const int year = DecodeDate(today).year;
    platform.folders->CreateFolder(engine.ProgramFolder() + "/history");
    for (int y = year - 5; y <= year; ++y)
        std::ofstream(engine.ProgramFolder() + "/history/nbrfxrates" + std::to_string(y) + ".xml")
            << YearlyDocument(y, today);

    int argc = 1;
    char name[] = "pelivar_bench_history_window";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    EngineHistorySource source(platform, engine);
    std::size_t fixings = 0;
    for (auto _ : state) {
        HistoryWindow window(*toolkit, source);
        window.ChooseRange(range);
        window.Open();
        // The window is the one top-level widget; repaint() paints it whole, now.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                widget->repaint();
        fixings = window.History().dates.size();
        // Its fetch (nothing is due, but the stored years are looked at) ends before the next opening.
        state.PauseTiming();
        while (window.Status() == FetchingNewestRatesText())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["fixings"] = static_cast<double>(fixings);
}

void BM_OpenFiveYears(benchmark::State& state)
{
    OpenWindow(state, HistoryRange::FiveYears);
}
void BM_OpenOneMonth(benchmark::State& state)
{
    OpenWindow(state, HistoryRange::OneMonth);
}
BENCHMARK(BM_OpenFiveYears)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_OpenOneMonth)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace pelivar

BENCHMARK_MAIN();
