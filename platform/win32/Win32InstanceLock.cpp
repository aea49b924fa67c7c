// The instance lock on Windows: a named mutex in the user's session (the Local namespace), which
// the system closes when the program ends.

#include <windows.h>

#include "engine/InstanceLock.h"
#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

class MutexLock : public InstanceLock {
public:
    explicit MutexLock(HANDLE mutex) : m_mutex(mutex) {}
    ~MutexLock() override
    {
        if (m_mutex != nullptr)
            CloseHandle(m_mutex);
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    HANDLE m_mutex;
};

}  // namespace

std::unique_ptr<InstanceLock> ClaimInstanceLock(const std::string& programFolder)
{
    const std::wstring name = L"Local\\" + WidenText(InstanceLockName(programFolder));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr)
        return std::make_unique<MutexLock>(nullptr);  // cannot tell: start all the same
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexLock>(mutex);
}

}  // namespace pelivar
