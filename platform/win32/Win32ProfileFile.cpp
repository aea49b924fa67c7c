#include "platform/win32/Win32ProfileFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

// The profile functions look a name without a backslash up in the Windows folder.
std::wstring NativePath(const std::string& path)
{
    std::wstring wide = WidenText(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// Holds the lock that writers of one profile take turns on: each copies the file, changes a line
// and moves the copy over it, so two at once would each drop the other's line. A named mutex of
// the session, named after the file's full path, so that threads of one program wait for each
// other as programs do. One left by a program that ended is taken over; a writer that holds it
// for longer than a few seconds is not waited for, and the write goes ahead unlocked, atomic still.
class ProfileWriteLock {
public:
    explicit ProfileWriteLock(const std::wstring& path)
    {
        wchar_t full[MAX_PATH * 2];
        DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
        if (length == 0 || length >= MAX_PATH * 2)
            length = static_cast<DWORD>(lstrlenW(lstrcpynW(full, path.c_str(), MAX_PATH * 2)));
        // The path as the file system compares it, without case, hashed by FNV-1a over its UTF-16
        // units (an ASCII path hashes as it did in 8-bit text).
        CharUpperBuffW(full, length);
        unsigned long long hash = 14695981039346656037ull;
        for (DWORD i = 0; i < length; ++i) {
            const wchar_t unit = full[i];
            if (unit > 0xFF) {
                hash ^= static_cast<unsigned char>(unit >> 8);
                hash *= 1099511628211ull;
            }
            hash ^= static_cast<unsigned char>(unit & 0xFF);
            hash *= 1099511628211ull;
        }
        char mutexName[64];
        wsprintfA(mutexName, "Local\\Pelivar.profile.%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                  static_cast<unsigned long>(hash & 0xFFFFFFFFu));
        m_mutex = CreateMutexA(nullptr, FALSE, mutexName);  // an ASCII name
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
    const std::wstring path = NativePath(file);
    // The profile functions read the whole file: from a pipe or a device they would wait.
    if (IsNonDiskFile(file))
        return def;
    // The W calls read a file without a byte-order mark in the system code page, as the A calls
    // did, so a file an older version wrote reads the same; the value comes back as UTF-8.
    wchar_t buffer[2048];
    const DWORD length = GetPrivateProfileStringW(WidenText(section).c_str(), WidenText(key).c_str(),
                                                  WidenText(def).c_str(), buffer, 2048, path.c_str());
    std::string value = NarrowText(buffer, length);
    // Cut to 2047 bytes as the 8-bit calls did, never inside a character.
    if (value.size() > 2047) {
        std::size_t end = 2047;
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            --end;
        value.resize(end);
    }
    return value;
}

bool Win32ProfileFile::WriteString(const std::string& file, const std::string& section, const std::string& key,
                                   const std::string& value)
{
    const std::wstring target = NativePath(file);
    const ProfileWriteLock lock(target);
    DWORD attributes = GetFileAttributesW(target.c_str());
    // The API refuses a read-only file too; a directory cannot be a profile.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    if (IsNonDiskFile(file))
        return false;

    // The API edits a copy; the copy then replaces the file in one move. It writes a new file,
    // and one without a byte-order mark, in the system code page, so the file keeps the form
    // older versions gave it; a character the code page lacks is written as '?'.
    Win32Files files;
    std::unique_ptr<ReplacementFile> copy = files.StartReplacing(NarrowText(target));
    if (!copy || !copy->Finish())
        return false;
    const std::wstring tempPath = WidenText(copy->TempPath());
    if (attributes != INVALID_FILE_ATTRIBUTES && !CopyFileW(target.c_str(), tempPath.c_str(), FALSE))
        return false;
    if (!WritePrivateProfileStringW(WidenText(section).c_str(), WidenText(key).c_str(), WidenText(value).c_str(),
                                    tempPath.c_str()))
        return false;
    // Flushes the system's cached copy of the profile, then the file's own buffers.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, tempPath.c_str());
    HANDLE written = CreateFileW(tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written == INVALID_HANDLE_VALUE)
        return false;
    bool flushed = FlushFileBuffers(written) != 0;
    CloseHandle(written);
    return flushed && copy->Commit();
}

}  // namespace pelivar
