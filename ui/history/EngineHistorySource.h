#pragma once
// The History window's rates from the engine's program folder: the stored yearly documents and
// the daily one, and fetches of the due years with a platform of the worker's own.

#include <atomic>
#include <memory>

#include "engine/Engine.h"
#include "ui/history/HistorySource.h"

namespace pelivar {

class EngineHistorySource : public HistorySource {
public:
    // Both must outlive the source; the chosen currencies are read from the engine at each call.
    // Setting cancel ends the fetches the jobs are running.
    EngineHistorySource(Platform& platform, const RatesEngine& engine,
                        std::shared_ptr<const std::atomic<bool>> cancel = nullptr);

    double Today() override;
    bool CurrenciesChosen() override;
    std::string Currencies() override { return m_engine.Currencies; }
    RatesHistory Stored(double firstDay, double lastDay) override;
    std::function<HistoryFetch()> FetchJob(double firstDay, double lastDay) override;
    bool SaveFile(const std::string& path, const std::string& bytes) override;
    // The platform's clock, whose BankNow is the bank's time.
    const Clock& BankClock() const { return *m_platform.clock; }

private:
    Platform& m_platform;
    const RatesEngine& m_engine;
    std::shared_ptr<const std::atomic<bool>> m_cancel;
};

}  // namespace pelivar
