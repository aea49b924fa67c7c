/*
 * Takes byte-exact pictures of a folder tree, makes disk space or file size run short, and runs
 * pelivar-rates as a child process, so a test can compare the files before and after a fault. The
 * mount and the process-wide file size limit are set up in constructors and undone in destructors.
 * RunCompanion hands back a finished run, while RunningCompanion forks by itself so that a test
 * can signal the child midway; its m_pid is above zero only while there is a child left to reap.
 */
#include "tests/faults/FaultSupport.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace pelivar::test {

namespace fs = std::filesystem;

Tree Snapshot(const std::string& folder)
{
    Tree tree;
    // With an error code the iterator does not throw: a folder that cannot be opened gives an
    // empty tree.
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
    // A three-byte file a.txt prints as a.txt(3), and a folder as name(8), the length of its
    // "<folder>" mark.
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
    // MNT_DETACH takes the mount away even while a file on it is still open, where a plain unmount
    // would fail as busy.
    if (m_mounted)
        umount2(m_folder.c_str(), MNT_DETACH);
}

void SmallDisk::Fill(const std::string& name) const
{
    // Call this only when Mounted() is true: without the mount it fills the disk that holds the
    // folder.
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
    // Only the soft limit drops. The hard limit stays, so the destructor may raise the soft one
    // again without privileges.
    rlimit small = m_saved;
    small.rlim_cur = bytes;
    // Ignored before the limit takes hold, because the signal's default action ends the process.
    // The destructor goes the other way round, limit first.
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
    const std::vector<std::string> clock = FakeTimeEnvironment(CompanionMoment);
    env.insert(env.end(), clock.begin(), clock.end());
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

RunningCompanion::RunningCompanion(const std::string& home, const std::vector<std::string>& args)
{
    const std::string path = ProgramPath("pelivar-rates");
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string config = home + "/config";
    const std::vector<std::string> clock = FakeTimeEnvironment(CompanionMoment);
    // The parent returns with the child's pid, or with -1 when fork failed, which turns Signal,
    // Wait and the destructor into no-ops.
    m_pid = fork();
    if (m_pid != 0)
        return;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    for (const std::string& name : NoProxy::Variables())
        unsetenv(name.c_str());
    for (const std::string& variable : clock) {
        const std::size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(home.c_str()) != 0)
        _exit(126);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; _exit keeps the child from running the test process's exit
    // handlers.
    _exit(127);
}

RunningCompanion::~RunningCompanion()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void RunningCompanion::Signal(int signal) const
{
    if (m_pid > 0)
        kill(m_pid, signal);
}

std::optional<int> RunningCompanion::Wait(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Once reaped, the pid may be given to another process, so it is forgotten here and no
            // later signal can reach a stranger.
            m_pid = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}  // namespace pelivar::test
