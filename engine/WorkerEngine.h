#pragma once
// An engine for a worker thread: its own services and a copy of the settings of the engine on
// the user-interface thread, so that it shares nothing with the forms (an XML document or an
// HTTP client serves one thread, and COM starts per thread).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace pelivar {

// What a worker's engine is made from, copied on the user-interface thread when a fetch is asked for.
struct WorkerSettings {
    std::string currencies;
    double refreshTime = 0;
    std::string ratesFile;
    bool autoRefresh = false;
    std::string url;
    // Makes the worker's own services (the engine's MakeWorkerPlatform).
    std::function<Platform()> makePlatform;
    // Set by the program to end what the worker fetches; nullptr: nothing ends it early.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

// The settings engine holds now, for a worker whose fetches cancel ends.
WorkerSettings SettingsForWorker(const RatesEngine& engine, std::shared_ptr<const std::atomic<bool>> cancel);

class WorkerEngine {
public:
    // Makes the services and sets the engine as settings say; clock, when given, replaces the
    // services' own.
    explicit WorkerEngine(const WorkerSettings& settings, std::unique_ptr<Clock> clock = nullptr);
    WorkerEngine(const WorkerEngine&) = delete;
    WorkerEngine& operator=(const WorkerEngine&) = delete;

    Platform platform;
    RatesEngine engine;
};

}  // namespace pelivar
