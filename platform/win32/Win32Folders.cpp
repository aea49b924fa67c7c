#include "platform/win32/Win32Folders.h"

#include <windows.h>
#include <shlobj.h>

namespace pelivar {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string Win32Folders::AppDataFolder() const
{
    char buffer[MAX_PATH + 1] = {};
    // No owner window, and the shell is not asked to create the folder.
    if (!SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_APPDATA, FALSE))
        return {};
    std::string folder(buffer);
    // A drive root comes back as "C:\"; the program appends "\Pelivar" itself.
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

std::string Win32Folders::ExecutableName() const
{
    char buffer[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return "Pelivar.exe";
    std::string path(buffer, length);
    std::string::size_type slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Win32Folders::CreateFolder(const std::string& path) const
{
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    std::string::size_type slash = path.find_last_of("\\/");
    // Stop at the drive ("C:") or a UNC share; those cannot be created.
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' && !IsSeparator(path[slash - 1]) &&
        !CreateFolder(path.substr(0, slash)))
        return false;
    return (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) && IsDirectory(path);
}

}  // namespace pelivar
