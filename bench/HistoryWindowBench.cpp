// The History window on Qt's offscreen platform (which exposes and paints a shown window into
// its backing store), with the bank's yearly documents of twenty years stored (every weekday,
// 38 rates a day): opening to the end of the first paint event (the stored documents read, the
// layout computed and every chart painted, while the window's worker looks at what is due), and
// in the open window a repaint, a pointer move over a chart (the hover readout) and a wheel
// notch, each to the end of the paint it causes. Five or all 38 currencies chosen, five years
// or one month shown. Run by run-history-window.sh.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>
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

const char* const Codes[] = {"AED", "AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EGP", "EUR", "GBP", "HUF",
                             "INR", "JPY", "KRW", "MDL", "MXN", "NOK", "NZD", "PLN", "RSD", "RUB", "SEK", "THB", "TRY",
                             "UAH", "USD", "XAU", "XDR", "ZAR", "HKD", "ILS", "ISK", "IDR", "MYR", "PHP", "SGD"};
constexpr int StoredYears = 20;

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

// Counts the paint events the window's widgets are sent. One seen by a call to processEvents()
// has ended when the call returns.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType())
            ++painted;
        return false;
    }

    int painted = 0;
};

// Handles events until a paint after the first `before` ones has ended; false after a second
// without one.
bool UntilPainted(PaintCounter& counter, int before)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (counter.painted <= before) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

QWidget* ShownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return widget;
    return nullptr;
}

enum class Step { Open, Repaint, Hover, Wheel };

void Measure(benchmark::State& state, HistoryRange range, const char* currencies, Step step)
{
    static Stored stored;
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    engine.PrepareProgramFolder();
    engine.Currencies = currencies;
    engine.RefreshTime = EncodeTime(23, 59, 59);  // nothing is due: no fetch competes
    const double today = static_cast<double>(WholeDay(platform.clock->Now()));
    const int year = DecodeDate(today).year;
    platform.folders->CreateFolder(engine.ProgramFolder() + "/history");
    for (int y = year - StoredYears; y <= year; ++y) {
        const std::string file = engine.ProgramFolder() + "/history/nbrfxrates" + std::to_string(y) + ".xml";
        if (!std::ifstream(file))
            std::ofstream(file) << YearlyDocument(y, today);
    }

    int argc = 1;
    char name[] = "pelivar_bench_history_window";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    EngineHistorySource source(platform, engine);
    std::size_t fixings = 0;
    auto waitForFetch = [](HistoryWindow& window) {
        while (window.Status() == FetchingNewestRatesText())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    if (step == Step::Open) {
        for (auto _ : state) {
            HistoryWindow window(*toolkit, source);
            window.ChooseRange(range);
            const int before = counter.painted;
            window.Open();
            UntilPainted(counter, before);
            fixings = window.History().dates.size();
            // Its fetch (nothing is due, but the stored years are looked at) ends before the next opening.
            state.PauseTiming();
            waitForFetch(window);
            state.ResumeTiming();
        }
    } else {
        HistoryWindow window(*toolkit, source);
        window.ChooseRange(range);
        window.Open();
        UntilPainted(counter, counter.painted);
        waitForFetch(window);
        QApplication::processEvents();
        QWidget* widget = ShownWindow();
        fixings = window.History().dates.size();
        // To look at what is measured: PELIVAR_BENCH_SCREENSHOT=history.png
        if (const char* shot = std::getenv("PELIVAR_BENCH_SCREENSHOT"))
            widget->grab().save(QString::fromLocal8Bit(shot));
        // Over the first chart, moving a few pixels each time so that the readout changes.
        int x = widget->width() / 3;
        const int y = widget->height() / 4;
        int notch = 120;
        for (auto _ : state) {
            const int before = counter.painted;
            if (step == Step::Repaint) {
                widget->repaint();
            } else if (step == Step::Hover) {
                x = x == widget->width() / 3 ? widget->width() / 2 : widget->width() / 3;
                QMouseEvent move(QEvent::MouseMove, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(widget, &move);
            } else {
                notch = -notch;  // down, then up again: each notch scrolls
                QWheelEvent wheel(QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, notch),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(widget, &wheel);
            }
            if (!UntilPainted(counter, before)) {
                state.SkipWithError("nothing was painted");
                break;
            }
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["fixings"] = static_cast<double>(fixings);
}

const char* const FiveChosen = "EUR,USD,HUF,GBP,XAU";
const std::string AllChosen = [] {
    std::string list;
    for (const char* code : Codes)
        list += (list.empty() ? "" : ",") + std::string(code);
    return list;
}();

void BM_OpenFiveYears(benchmark::State& state)
{
    Measure(state, HistoryRange::FiveYears, FiveChosen, Step::Open);
}
void BM_OpenOneMonth(benchmark::State& state)
{
    Measure(state, HistoryRange::OneMonth, FiveChosen, Step::Open);
}
void BM_OpenFiveYearsAll(benchmark::State& state)
{
    Measure(state, HistoryRange::FiveYears, AllChosen.c_str(), Step::Open);
}
void BM_RepaintFiveYearsAll(benchmark::State& state)
{
    Measure(state, HistoryRange::FiveYears, AllChosen.c_str(), Step::Repaint);
}
void BM_HoverFiveYearsAll(benchmark::State& state)
{
    Measure(state, HistoryRange::FiveYears, AllChosen.c_str(), Step::Hover);
}
void BM_WheelFiveYearsAll(benchmark::State& state)
{
    Measure(state, HistoryRange::FiveYears, AllChosen.c_str(), Step::Wheel);
}
BENCHMARK(BM_OpenFiveYears)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_OpenOneMonth)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_OpenFiveYearsAll)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_RepaintFiveYearsAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_HoverFiveYearsAll)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_WheelFiveYearsAll)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace pelivar

BENCHMARK_MAIN();
