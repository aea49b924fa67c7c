#include "platform/win32/Win32ProfileFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/Win32Files.h"

namespace pelivar {

namespace {

// The profile functions look a name without a backslash up in the Windows folder.
std::string NativePath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Holds the lock that writers of one profile take turns on: each copies the file, changes a line
// and moves the copy over it, so two at once would each drop the other's line. A named mutex of
// the session, named after the file's full path, so that threads of one program wait for each
// other as programs do. One left by a program that ended is taken over; a writer that holds it
// for longer than a few seconds is not waited for, and the write goes ahead unlocked, atomic still.
class ProfileWriteLock {
public:
    explicit ProfileWriteLock(const std::string& path)
    {
        char full[MAX_PATH * 2];
        DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        if (length == 0 || length >= sizeof full)
            length = static_cast<DWORD>(lstrlenA(lstrcpynA(full, path.c_str(), sizeof full)));
        // The path as the file system compares it, without case, hashed by FNV-1a.
        CharUpperBuffA(full, length);
        unsigned long long hash = 14695981039346656037ull;
        for (DWORD i = 0; i < length; ++i) {
            hash ^= static_cast<unsigned char>(full[i]);
            hash *= 1099511628211ull;
        }
        char mutexName[64];
        wsprintfA(mutexName, "Local\\Pelivar.profile.%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                  static_cast<unsigned long>(hash & 0xFFFFFFFFu));
        m_mutex = CreateMutexA(nullptr, FALSE, mutexName);
        const DWORD waited = m_mutex ? WaitForSingleObject(m_mutex, WaitMilliseconds) : WAIT_FAILED;
        m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~ProfileWriteLock()
    {
        if (m_owned)
            ReleaseMutex(m_mutex);
        if (m_mutex)
            CloseHandle(m_mutex);
    }
    ProfileWriteLock(const ProfileWriteLock&) = delete;
    ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

private:
    static constexpr DWORD WaitMilliseconds = 10000;
    HANDLE m_mutex = nullptr;
    bool m_owned = false;
};

}  // namespace

std::string Win32ProfileFile::ReadString(const std::string& file, const std::string& section, const std::string& key,
                                         const std::string& def) const
{
    const std::string path = NativePath(file);
    // The profile functions read the whole file: from a pipe or a device they would wait.
    if (IsNonDiskFile(path))
        return def;
    char buffer[2048];
    DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer, sizeof buffer, path.c_str());
    return std::string(buffer, length);
}

bool Win32ProfileFile::WriteString(const std::string& file, const std::string& section, const std::string& key,
                                   const std::string& value)
{
    std::string target = NativePath(file);
    const ProfileWriteLock lock(target);
    DWORD attributes = GetFileAttributesA(target.c_str());
    // The API refuses a read-only file too; a directory cannot be a profile.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    if (IsNonDiskFile(target))
        return false;

    // The API edits a copy; the copy then replaces the file in one move.
    Win32Files files;
    std::unique_ptr<ReplacementFile> copy = files.StartReplacing(target);
    if (!copy || !copy->Finish())
        return false;
    const std::string& tempPath = copy->TempPath();
    if (attributes != INVALID_FILE_ATTRIBUTES && !CopyFileA(target.c_str(), tempPath.c_str(), FALSE))
        return false;
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), tempPath.c_str()))
        return false;
    // Flushes the system's cached copy of the profile, then the file's own buffers.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, tempPath.c_str());
    HANDLE written = CreateFileA(tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written == INVALID_HANDLE_VALUE)
        return false;
    bool flushed = FlushFileBuffers(written) != 0;
    CloseHandle(written);
    return flushed && copy->Commit();
}

}  // namespace pelivar
