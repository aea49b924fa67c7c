#include "EngineHistorySource.h"

#include <memory>
#include <string>

#include "DateTime.h"
#include "RatesHistory.h"

namespace pelivar {

namespace {

// The worker's clock stands still at the moment the fetch was asked for, so that it decides
// what is due by the same clock as the window.
class FixedClock : public Clock {
public:
    explicit FixedClock(double now) : m_now(now) {}
    double Now() const override { return m_now; }

private:
    double m_now;
};

}  // namespace

EngineHistorySource::EngineHistorySource(Platform& platform, const RatesEngine& engine)
    : m_platform(platform), m_engine(engine)
{
}

double EngineHistorySource::Today()
{
    return static_cast<double>(WholeDay(m_platform.clock->Now()));
}

bool EngineHistorySource::CurrenciesChosen()
{
    return !m_engine.Currencies.empty();
}

RatesHistory EngineHistorySource::Stored(double firstDay, double lastDay)
{
    return HistoryStore(m_platform, m_engine).Read(m_engine.Currencies, firstDay, lastDay);
}

std::function<std::vector<int>()> EngineHistorySource::FetchJob(double firstDay, double lastDay)
{
    // Copies only: the job runs on a worker thread, with services of its own (an XML document
    // or an HTTP client serves one thread, and COM starts per thread).
    struct Settings {
        double now;
        std::string url;
        std::string ratesFile;
        double refreshTime;
    };
    const Settings settings{m_platform.clock->Now(), m_engine.Url, m_engine.RatesFile, m_engine.RefreshTime};
    return [settings, firstDay, lastDay] {
        Platform platform = MakePlatform();
        platform.clock = std::make_unique<FixedClock>(settings.now);
        RatesEngine engine(platform);
        engine.Url = settings.url;
        engine.RatesFile = settings.ratesFile;
        engine.RefreshTime = settings.refreshTime;
        return HistoryStore(platform, engine).FetchDue(firstDay, lastDay).failed;
    };
}

}  // namespace pelivar
