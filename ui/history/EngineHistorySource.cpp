/*
 * Serves the window from the engine's current settings, and packs a fetch into a function that can
 * run apart from it. Stored reads through a HistoryStore made for that one call. FetchJob takes
 * the settings and both clock readings when it is called, and the job it returns builds its own
 * WorkerEngine from them when it runs.
 */
#include "ui/history/EngineHistorySource.h"

#include <memory>
#include <string>

#include "engine/DateTime.h"
#include "engine/RatesHistory.h"
#include "engine/WorkerEngine.h"

namespace pelivar {

namespace {

// The worker's clock stands still at the moment the fetch was asked for, so that it decides
// what is due by the same clock as the window.
class FixedClock : public Clock {
public:
    FixedClock(double now, double bankNow) : m_now(now), m_bankNow(bankNow) {}
    double Now() const override { return m_now; }
    double BankNow() const override { return m_bankNow; }

private:
    double m_now;
    double m_bankNow;
};

}  // namespace

EngineHistorySource::EngineHistorySource(Platform& platform, const RatesEngine& engine,
                                         std::shared_ptr<const std::atomic<bool>> cancel)
    : m_platform(platform), m_engine(engine), m_cancel(std::move(cancel))
{
}

double EngineHistorySource::Today()
{
    return DayStart(WholeDay(m_platform.clock->Now()));
}

bool EngineHistorySource::CurrenciesChosen()
{
    return !m_engine.Currencies.empty();
}

RatesHistory EngineHistorySource::Stored(double firstDay, double lastDay)
{
    return HistoryStore(m_platform, m_engine).Read(m_engine.Currencies, firstDay, lastDay);
}

bool EngineHistorySource::SaveFile(const std::string& path, const std::string& bytes)
{
    const std::unique_ptr<ReplacementFile> file = m_platform.files->StartReplacing(path);
    // The chain stops at the first step that fails, so Commit is reached only once the bytes are
    // written and Finish has succeeded; a null file gives false.
    return file && file->Write(bytes.data(), bytes.size()) && file->Finish() && file->Commit();
}

std::function<HistoryFetch()> EngineHistorySource::FetchJob(double firstDay, double lastDay)
{
    // The captures are evaluated now and held by value; this is not captured, so the job does not
    // read m_engine or m_platform when it runs.
    return [settings = SettingsForWorker(m_engine, m_cancel), now = m_platform.clock->Now(),
            bankNow = m_platform.clock->BankNow(), firstDay, lastDay] {
        WorkerEngine worker(settings, std::make_unique<FixedClock>(now, bankNow));
        return HistoryStore(worker.platform, worker.engine).FetchDue(firstDay, lastDay);
    };
}

}  // namespace pelivar
