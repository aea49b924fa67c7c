#pragma once
// The worker threads behind Toolkit::RunInBackground on Windows: each runs its work, then hands
// done to post, which queues it for the user-interface thread. The shipped build's C++ library
// has no std::thread (MinGW's win32 thread model), so these are the system's own threads.
// Finished threads are closed at the next start; the rest are waited for when the owner goes.

#include <functional>
#include <vector>

#include <windows.h>

namespace pelivar {

class Win32WorkerThreads {
public:
    // post must be callable from any thread.
    explicit Win32WorkerThreads(std::function<void(std::function<void()>)> post);
    ~Win32WorkerThreads();
    Win32WorkerThreads(const Win32WorkerThreads&) = delete;
    Win32WorkerThreads& operator=(const Win32WorkerThreads&) = delete;

    void Start(std::function<void()> work, std::function<void()> done);

private:
    void CloseFinished();

    std::function<void(std::function<void()>)> m_post;
    std::vector<HANDLE> m_threads;
};

}  // namespace pelivar
