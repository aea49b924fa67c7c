#include "PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
        // Keep the mode of the file being replaced; a new file is private to the user.
        struct stat st {};
        mode_t mode = stat(m_target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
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

}  // namespace

std::unique_ptr<ReplacementFile> PosixFiles::StartReplacing(const std::string& target)
{
    if (target.empty() || target.back() == '/')
        return nullptr;
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixReplacementFile>(target, std::string(name.data()), fd);
}

}  // namespace pelivar
