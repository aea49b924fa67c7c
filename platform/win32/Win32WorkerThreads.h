#pragma once
// The worker threads behind Toolkit::RunInBackground on Windows: each runs its work, then hands
// done to post, which queues it for the user-interface thread. The shipped build's C++ library
// has no std::thread (MinGW's win32 thread model), so these are the system's own threads.
// Finished threads are closed at the next start. When the owner goes, the running ones are
// waited for about a second (their fetches are cancelled by then); one that is still busy is
// left to the end of the process, and its done is dropped.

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

    // What the threads share with their owner, which may go first.
    struct Poster;

private:
    void CloseFinished();

    Poster* m_poster;
    std::vector<HANDLE> m_threads;
};

}  // namespace pelivar
