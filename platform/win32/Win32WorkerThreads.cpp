#include "Win32WorkerThreads.h"

#include <process.h>

#include <memory>
#include <utility>

namespace pelivar {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> done;
    const std::function<void(std::function<void()>)>* post;
};

unsigned __stdcall RunJob(void* parameter)
{
    std::unique_ptr<Job> job(static_cast<Job*>(parameter));
    // What the work throws stays on its thread; done runs all the same.
    try {
        job->work();
    } catch (...) {
    }
    (*job->post)(std::move(job->done));
    return 0;
}

}  // namespace

Win32WorkerThreads::Win32WorkerThreads(std::function<void(std::function<void()>)> post) : m_post(std::move(post)) {}

Win32WorkerThreads::~Win32WorkerThreads()
{
    for (HANDLE thread : m_threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

void Win32WorkerThreads::Start(std::function<void()> work, std::function<void()> done)
{
    CloseFinished();
    auto job = std::make_unique<Job>(Job{std::move(work), std::move(done), &m_post});
    // _beginthreadex rather than CreateThread: the C library sets itself up for the thread.
    const uintptr_t thread = _beginthreadex(nullptr, 0, RunJob, job.get(), 0, nullptr);
    if (thread == 0) {
        // No thread to be had: the work runs here, and done still comes from the event loop.
        RunJob(job.release());
        return;
    }
    job.release();
    m_threads.push_back(reinterpret_cast<HANDLE>(thread));
}

void Win32WorkerThreads::CloseFinished()
{
    std::vector<HANDLE> running;
    for (HANDLE thread : m_threads) {
        if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0)
            CloseHandle(thread);
        else
            running.push_back(thread);
    }
    m_threads = std::move(running);
}

}  // namespace pelivar
