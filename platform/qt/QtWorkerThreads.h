#pragma once
// The worker threads behind Toolkit::RunInBackground: each runs its work, then hands done to
// post, which queues it for the user-interface thread.
// Finished threads are joined at the next start; the rest when the owner is destroyed.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <utility>

namespace pelivar {

class QtWorkerThreads {
public:
    // post must be callable from any thread.
    explicit QtWorkerThreads(std::function<void(std::function<void()>)> post) : m_post(std::move(post)) {}
    ~QtWorkerThreads()
    {
        for (Worker& worker : m_workers)
            worker.thread.join();
    }
    QtWorkerThreads(const QtWorkerThreads&) = delete;
    QtWorkerThreads& operator=(const QtWorkerThreads&) = delete;

    void Start(std::function<void()> work, std::function<void()> done)
    {
        JoinFinished();
        m_workers.emplace_back();
        Worker& worker = m_workers.back();
        std::atomic<bool>& finished = worker.finished;
        worker.thread = std::thread([this, &finished, work = std::move(work), done = std::move(done)]() mutable {
            // What the work throws stays on its thread; done runs all the same.
            try {
                work();
            } catch (...) {
            }
            m_post(std::move(done));
            finished = true;
        });
    }

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void JoinFinished()
    {
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->finished) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::function<void(std::function<void()>)> m_post;
    std::list<Worker> m_workers;  // a list: a worker's flag stays where its thread sees it
};

}  // namespace pelivar
