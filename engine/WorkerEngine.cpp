/*
 * Copies an engine's settings into a WorkerSettings, then builds from them a separate engine with
 * services of its own.
 */
#include "engine/WorkerEngine.h"

#include <utility>

namespace pelivar {

namespace {

Platform MakeServices(const WorkerSettings& settings, std::unique_ptr<Clock> clock)
{
    Platform platform = settings.makePlatform();
    if (settings.cancel)
        platform.http->ShareCancelFlag(settings.cancel);
    if (clock)
        platform.clock = std::move(clock);
    return platform;
}

}  // namespace

WorkerSettings SettingsForWorker(const RatesEngine& engine, std::shared_ptr<const std::atomic<bool>> cancel)
{
    // Filled by position: the order must follow WorkerSettings, whose strings could be swapped
    // without a compile error.
    return {engine.Currencies, engine.RefreshTime,        engine.RatesFile, engine.AutoRefresh,
            engine.Url,        engine.MakeWorkerPlatform, std::move(cancel)};
}

// platform is declared before engine, so the cancel flag and clock are in place when engine is
// constructed from it.
WorkerEngine::WorkerEngine(const WorkerSettings& settings, std::unique_ptr<Clock> clock)
    : platform(MakeServices(settings, std::move(clock))), engine(platform)
{
    engine.Currencies = settings.currencies;
    engine.RefreshTime = settings.refreshTime;
    engine.RatesFile = settings.ratesFile;
    engine.AutoRefresh = settings.autoRefresh;
    engine.Url = settings.url;
}

}  // namespace pelivar
