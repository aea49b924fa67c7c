#include "FaultSupport.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace pelivar::test {

namespace fs = std::filesystem;

Tree Snapshot(const std::string& folder)
{
    Tree tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        tree[relative] = it->is_directory() ? "<folder>" : ReadBytes(it->path().string());
    }
    return tree;
}

std::string Names(const Tree& tree)
{
    std::string names;
    for (const auto& [name, bytes] : tree)
        names += (names.empty() ? "" : " ") + name + "(" + std::to_string(bytes.size()) + ")";
    return names;
}

SmallDisk::SmallDisk(const std::string& folder, const std::string& size) : m_folder(folder)
{
    fs::create_directories(folder);
    const std::string options = "size=" + size + ",mode=0700";
    m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        umount2(m_folder.c_str(), MNT_DETACH);
}

void SmallDisk::Fill(const std::string& name) const
{
    const int fd = open((m_folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // The last partial block, byte by byte.
    while (write(fd, "x", 1) == 1) {
    }
    close(fd);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (bytes == 0 || getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
        return;
    rlimit small = m_saved;
    small.rlim_cur = bytes;
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_active)
        return;
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

ProgramRun RunCompanion(const std::string& home, const std::vector<std::string>& args, rlim_t fileSizeLimit)
{
    std::vector<std::string> env{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config"};
    env.insert(env.end(), NoProxy::Variables().begin(), NoProxy::Variables().end());
    return RunProgram("pelivar-rates", args, env, [&] {
        if (fileSizeLimit != 0) {
            // An ignored signal stays ignored across exec: a write past the limit then fails
            // with EFBIG instead of killing the program, as a full disk makes it fail.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (chdir(home.c_str()) != 0)
            _exit(126);
    });
}

}  // namespace pelivar::test
