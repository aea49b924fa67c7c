#include "platform/win32/Win32Files.h"

#include <windows.h>

#include <cerrno>

#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

// The engine words a failed file call from errno, as the C library would have set it.
void SetErrnoFromLastError()
{
    switch (GetLastError()) {
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        errno = ENOENT;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_WRITE_PROTECT:
        errno = EROFS;
        break;
    default:
        errno = EIO;
        break;
    }
}

class Win32ReplacementFile : public ReplacementFile {
public:
    Win32ReplacementFile(std::string target, std::string tempPath, HANDLE file)
        : m_target(std::move(target)), m_tempPath(std::move(tempPath)), m_file(file)
    {
    }

    ~Win32ReplacementFile() override
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        if (!m_committed)
            DeleteFileW(WidenText(m_tempPath).c_str());
    }

    bool Write(const char* data, std::size_t size) override
    {
        while (size > 0 && m_file != INVALID_HANDLE_VALUE) {
            DWORD piece = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD written = 0;
            if (!WriteFile(m_file, data, piece, &written, nullptr) || written == 0) {
                SetErrnoFromLastError();
                return false;
            }
            data += written;
            size -= written;
        }
        return m_file != INVALID_HANDLE_VALUE;
    }

    bool Finish() override
    {
        if (m_file == INVALID_HANDLE_VALUE)
            return false;
        bool ok = FlushFileBuffers(m_file) != 0;
        if (!ok)
            SetErrnoFromLastError();
        ok = CloseHandle(m_file) != 0 && ok;
        m_file = INVALID_HANDLE_VALUE;
        m_finished = ok;
        return ok;
    }

    const std::string& TempPath() const override { return m_tempPath; }

    bool Commit() override
    {
        if (!m_finished || m_committed)
            return false;
        // Write-through: the call returns only once the new name is on the disk.
        if (!MoveFileExW(WidenText(m_tempPath).c_str(), WidenText(m_target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            SetErrnoFromLastError();
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    std::string m_target;
    std::string m_tempPath;
    HANDLE m_file;
    bool m_finished = false;
    bool m_committed = false;
};

// A replacement in progress writes to its file at least every half minute or so and gives up
// within minutes; a file of the pattern untouched for longer belongs to a program that was killed.
constexpr ULONGLONG LeftoverAgeSeconds = 5 * 60;

// Whether name is base followed by the suffix StartReplacing gives: ".", ten hex digits, ".tmp".
bool IsTemporaryName(const wchar_t* name, const std::wstring& base)
{
    const std::size_t length = lstrlenW(name);
    if (length != base.size() + 15 ||
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name, static_cast<int>(base.size()), base.c_str(),
                       static_cast<int>(base.size())) != CSTR_EQUAL)
        return false;
    const wchar_t* suffix = name + base.size();
    for (std::size_t i = 1; i <= 10; ++i) {
        const wchar_t c = suffix[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')))
            return false;
    }
    return suffix[0] == L'.' && lstrcmpiW(suffix + 11, L".tmp") == 0;
}

ULONGLONG AsNumber(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Removes the files named like the temporary files of target that have not been written to for
// LeftoverAgeSeconds.
void RemoveLeftovers(const std::wstring& target)
{
    const std::wstring::size_type slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((target + L".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG oldest = AsNumber(now) - LeftoverAgeSeconds * 10000000ULL;  // 100 ns units
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            IsTemporaryName(found.cFileName, base) && AsNumber(found.ftLastWriteTime) < oldest)
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

bool IsNonDiskFile(const std::string& path)
{
    // No access asked and every sharing allowed: the open itself never waits for, nor disturbs,
    // another program's.
    HANDLE file = CreateFileW(WidenText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return !disk;
}

std::unique_ptr<ReplacementFile> Win32Files::StartReplacing(const std::string& target)
{
    if (target.empty() || target.back() == '\\' || target.back() == '/')
        return nullptr;
    RemoveLeftovers(WidenText(target));
    // A name beside the target, so that the final move stays on one volume.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // wsprintfA rather than snprintf: the C library's formatter adds some 25 KB to the program.
        char suffix[32];
        wsprintfA(suffix, ".%08lx%02x.tmp", static_cast<unsigned long>(GetTickCount() ^ (GetCurrentProcessId() << 16)),
                  attempt);
        std::string tempPath = target + suffix;
        const std::wstring wideTemp = WidenText(tempPath);
        // Past MAX_PATH Windows refuses the name, Wine takes it, and neither the profile nor the
        // XML calls could open it afterwards: the cause is the length either way.
        if (wideTemp.size() >= MAX_PATH) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        HANDLE file =
            CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32ReplacementFile>(target, tempPath, file);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            SetErrnoFromLastError();
            return nullptr;
        }
    }
    return nullptr;
}

std::optional<double> Win32Files::ModifiedUtc(const std::string& path) const
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(WidenText(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // FILETIME counts 100 ns from 1601-01-01, 109,205 days before 1899-12-30.
    constexpr double DaysFrom1601 = 109205;
    return static_cast<double>(AsNumber(data.ftLastWriteTime)) / (86400.0 * 10000000.0) - DaysFrom1601;
}

}  // namespace pelivar
