#include "platform/posix/PosixFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace pelivar {

namespace {

class PosixReplacementFile : public ReplacementFile {
public:
    PosixReplacementFile(std::string target, std::string tempPath, int fd)
        : m_target(std::move(target)), m_tempPath(std::move(tempPath)), m_fd(fd)
    {
    }

    ~PosixReplacementFile() override
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_committed)
            unlink(m_tempPath.c_str());
    }

    // Pieces arrive a kilobyte at a time; gathered into writes of 64 KiB, a 5 MB fetch makes
    // about 80 system calls instead of 5,000. A failed write shows here or in Finish.
    bool Write(const char* data, std::size_t size) override
    {
        if (m_fd < 0)
            return false;
        if (m_buffer.size() + size > BufferSize && !Flush())
            return false;
        if (size >= BufferSize)
            return WriteAll(data, size);
        if (m_buffer.capacity() < BufferSize)
            m_buffer.reserve(BufferSize);
        m_buffer.insert(m_buffer.end(), data, data + size);
        return true;
    }

    bool Finish() override
    {
        if (m_fd < 0)
            return false;
        // Keep who may read and write the file being replaced, never more: no execute, set-id
        // or sticky bit goes onto a data file. A link's target is not ours to copy from, and a
        // new file is private to the user.
        struct stat st {};
        const bool regular = lstat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        const mode_t mode = regular ? (st.st_mode & 0666) : 0600;
        bool ok = Flush() && fchmod(m_fd, mode) == 0 && fsync(m_fd) == 0;
        ok = close(m_fd) == 0 && ok;
        m_fd = -1;
        m_finished = ok;
        return ok;
    }

    const std::string& TempPath() const override { return m_tempPath; }

    bool Commit() override
    {
        if (!m_finished || m_committed)
            return false;
        if (rename(m_tempPath.c_str(), m_target.c_str()) != 0)
            return false;
        m_committed = true;
        SyncFolder();
        return true;
    }

private:
    static constexpr std::size_t BufferSize = 64 * 1024;

    bool Flush()
    {
        const bool ok = WriteAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

    bool WriteAll(const char* data, std::size_t size)
    {
        while (size > 0) {
            ssize_t written = write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Makes the rename itself durable; a failure here does not undo it.
    void SyncFolder()
    {
        std::string::size_type slash = m_target.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : m_target.substr(0, slash);
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }

    std::string m_target;
    std::string m_tempPath;
    int m_fd;
    std::vector<char> m_buffer;
    bool m_finished = false;
    bool m_committed = false;
};

// A replacement in progress writes to its file at least every half minute or so and gives up
// within minutes; a file of the pattern untouched for longer belongs to a program that was killed.
constexpr time_t LeftoverAgeSeconds = 5 * 60;

// Whether name is base followed by mkstemp's suffix: a point and six letters or digits.
bool IsTemporaryName(const char* name, const std::string& base)
{
    if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.')
        return false;
    const char* suffix = name + base.size() + 1;
    std::size_t length = 0;
    const auto letterOrDigit = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    while (letterOrDigit(suffix[length]))
        ++length;
    return length == 6 && suffix[length] == '\0';
}

// Removes the regular files of this user named like the temporary files of target that have
// not been written to for LeftoverAgeSeconds.
void RemoveLeftovers(const std::string& target)
{
    const std::string::size_type slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const time_t oldest = time(nullptr) - LeftoverAgeSeconds;
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        if (IsTemporaryName(entry->d_name, base) && fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_mtime < oldest)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

}  // namespace

std::unique_ptr<ReplacementFile> PosixFiles::StartReplacing(const std::string& target)
{
    if (target.empty() || target.back() == '/')
        return nullptr;
    RemoveLeftovers(target);
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixReplacementFile>(target, std::string(name.data()), fd);
}

std::optional<double> PosixFiles::ModifiedUtc(const std::string& path) const
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return std::nullopt;
    constexpr double DaysTo1970 = 25569;  // from 1899-12-30
    return DaysTo1970 +
           (static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9) / 86400.0;
}

}  // namespace pelivar
