/*
 * Finds the settings folder from the environment and the program's name from /proc, and creates
 * folders along with their missing parents. Nothing is cached, so a later call sees a changed
 * environment.
 */
#include "platform/posix/PosixFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pelivar {

namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    // The size check keeps the root: "//" becomes "/", not an empty string.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string PosixFolders::AppDataFolder() const
{
    // Relative values are ignored, as the XDG rules ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return WithoutTrailingSlashes(config);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        std::string folder = WithoutTrailingSlashes(home);
        return folder == "/" ? "/.config" : folder + "/.config";
    }
    return {};
}

std::string PosixFolders::ExecutableName() const
{
    char buffer[4096];
    // readlink writes no terminator, so the string is built from the length it returns.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "pelivar";
    std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(path.rfind('/') + 1);
}

bool PosixFolders::CreateFolder(const std::string& path) const
{
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    std::string::size_type slash = path.find_last_of('/');
    // mkdir makes one level only, so parents come first: "/a", then "/a/b". A slash at index 0
    // ends the recursion.
    if (slash != std::string::npos && slash > 0 && !CreateFolder(path.substr(0, slash)))
        return false;
    // EEXIST also covers a folder another process has just made; the final check rejects a plain
    // file of that name.
    return (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && IsDirectory(path);
}

}  // namespace pelivar
