#include "platform/win32/Win32WorkerThreads.h"

#include <process.h>

#include <memory>
#include <utility>

namespace pelivar {

// Shared by the owner and each job; the last of them to let go frees it.
struct Win32WorkerThreads::Poster {
    explicit Poster(std::function<void(std::function<void()>)> function) : post(std::move(function))
    {
        InitializeCriticalSection(&lock);
    }
    ~Poster() { DeleteCriticalSection(&lock); }
    Poster(const Poster&) = delete;
    Poster& operator=(const Poster&) = delete;

    // Posts done unless the owner is gone; the owner's destructor takes the lock to close it,
    // so a post never runs into a half-destroyed owner.
    void Post(std::function<void()> done)
    {
        EnterCriticalSection(&lock);
        if (!closed)
            post(std::move(done));
        LeaveCriticalSection(&lock);
    }
    void Close()
    {
        EnterCriticalSection(&lock);
        closed = true;
        LeaveCriticalSection(&lock);
    }
    Poster* Take()
    {
        InterlockedIncrement(&references);
        return this;
    }
    void Release()
    {
        if (InterlockedDecrement(&references) == 0)
            delete this;
    }

    std::function<void(std::function<void()>)> post;
    CRITICAL_SECTION lock;
    bool closed = false;
    volatile LONG references = 1;
};

namespace {

// How long the owner's end waits for running work, all threads together.
constexpr DWORD ExitWaitMs = 1000;

struct Job {
    std::function<void()> work;
    std::function<void()> done;
    Win32WorkerThreads::Poster* poster;
};

unsigned __stdcall RunJob(void* parameter)
{
    std::unique_ptr<Job> job(static_cast<Job*>(parameter));
    // What the work throws stays on its thread; done runs all the same.
    try {
        job->work();
    } catch (...) {
    }
    job->poster->Post(std::move(job->done));
    job->poster->Release();
    return 0;
}

}  // namespace

Win32WorkerThreads::Win32WorkerThreads(std::function<void(std::function<void()>)> post)
    : m_poster(new Poster(std::move(post)))
{
}

Win32WorkerThreads::~Win32WorkerThreads()
{
    const ULONGLONG end = GetTickCount64() + ExitWaitMs;
    for (HANDLE thread : m_threads) {
        const ULONGLONG now = GetTickCount64();
        WaitForSingleObject(thread, now < end ? static_cast<DWORD>(end - now) : 0);
        CloseHandle(thread);
    }
    m_poster->Close();
    m_poster->Release();
}

void Win32WorkerThreads::Start(std::function<void()> work, std::function<void()> done)
{
    CloseFinished();
    auto job = std::make_unique<Job>(Job{std::move(work), std::move(done), m_poster->Take()});
    // _beginthreadex rather than CreateThread: the C library sets itself up for the thread.
    const uintptr_t thread = _beginthreadex(nullptr, 0, RunJob, job.get(), 0, nullptr);
    if (thread == 0) {
        // No thread to be had: the work runs here, and done still comes from the event loop.
        RunJob(job.release());
        return;
    }
    static_cast<void>(job.release());  // the thread owns the job now, and frees it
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
