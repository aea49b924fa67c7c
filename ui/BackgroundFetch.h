#pragma once
// A window's fetch on a worker thread, one at a time: its job runs away from the forms and its
// done step comes back on the user-interface thread, through the error report, only while the
// owner lives. A fetch asked for while one runs is either made once more when it ends (the
// request changed meanwhile: another range, another day) or answered by the running one (the
// same fetch asked again: one download, one answer).

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/ScopeExit.h"
#include "ui/ReportErrors.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

template <typename Result>
class BackgroundFetch {
public:
    // Runs on a worker thread: it must share nothing with the forms.
    using Job = std::function<Result()>;
    // Runs on the user-interface thread as a fetch starts (Running() is true then): the job for
    // what is asked now, or none when there is nothing to fetch.
    using Begin = std::function<std::optional<Job>()>;
    // What the job returned; none when it threw.
    using Done = std::function<void(const std::optional<Result>&)>;

    // The toolkit must outlive the fetch; done is the owner's, dropped with it.
    BackgroundFetch(Toolkit& toolkit, Done done) : m_toolkit(toolkit), m_done(std::move(done)) {}
    ~BackgroundFetch() { *m_alive = false; }
    BackgroundFetch(const BackgroundFetch&) = delete;
    BackgroundFetch& operator=(const BackgroundFetch&) = delete;

    bool Running() const { return m_running; }

    // Starts a fetch now; while one runs, once more when it has ended, after its done step (a
    // later request replaces one still waiting).
    void StartOrRepeat(Begin begin)
    {
        if (m_running) {
            m_repeat = std::move(begin);
            return;
        }
        Launch(begin);
    }

    // Starts a fetch now, unless one runs: that one's done step answers this request too. True
    // when this request started one.
    bool StartOrJoin(const Begin& begin)
    {
        if (m_running)
            return false;
        Launch(begin);
        return m_running;
    }

    // No done step runs from now on: for an owner that ends before it is destroyed.
    void Abandon()
    {
        *m_alive = false;
        m_repeat.reset();
    }

private:
    void Launch(const Begin& begin)
    {
        m_running = true;
        bool started = false;
        // A begin that throws leaves no fetch running; the throw goes to the caller.
        const ScopeExit notStarted([&] { m_running = started; });
        std::optional<Job> job = begin();
        if (!job)
            return;
        auto result = std::make_shared<std::optional<Result>>();
        m_toolkit.RunInBackground(
            [job = std::move(*job), result] {
                try {
                    *result = job();
                } catch (...) {
                    result->reset();
                }
            },
            [this, alive = std::weak_ptr<bool>(m_alive), result] {
                if (const std::shared_ptr<bool> living = alive.lock(); living && *living)
                    Finish(*result);
            });
        started = true;
    }

    void Finish(const std::optional<Result>& result)
    {
        m_running = false;
        // The done step may end the owner, and this with it.
        const std::shared_ptr<bool> alive = m_alive;
        RunReportingErrors(m_toolkit, [&] { m_done(result); });
        if (!*alive || !m_repeat)
            return;
        const Begin next = std::move(*m_repeat);
        m_repeat.reset();
        RunReportingErrors(m_toolkit, [&] { Launch(next); });
    }

    Toolkit& m_toolkit;
    Done m_done;
    bool m_running = false;
    std::optional<Begin> m_repeat;
    // Cleared by Abandon and at the end: a fetch that ends later finds nobody.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace pelivar
