// The instance lock on Linux: flock on a file in the user's runtime folder ($XDG_RUNTIME_DIR,
// private to the user and emptied at log-out), else in the program folder itself.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/InstanceLock.h"

namespace pelivar {

namespace {

class FileLock : public InstanceLock {
public:
    explicit FileLock(int fd) : m_fd(fd) {}
    ~FileLock() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::unique_ptr<InstanceLock> ClaimInstanceLock(const std::string& programFolder)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path;
    if (runtime != nullptr && runtime[0] == '/' && IsFolder(runtime))
        path = std::string(runtime) + "/" + InstanceLockName(programFolder) + ".lock";
    else if (!programFolder.empty() && (IsFolder(programFolder) || mkdir(programFolder.c_str(), 0700) == 0))
        path = programFolder + "/pelivar.lock";
    else
        return std::make_unique<FileLock>(-1);
    // Never through a symbolic link someone else left there.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::make_unique<FileLock>(-1);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return nullptr;
        return std::make_unique<FileLock>(-1);
    }
    return std::make_unique<FileLock>(fd);
}

}  // namespace pelivar
