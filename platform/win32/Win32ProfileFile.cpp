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
