#pragma once
// Helpers of the fault tests: a picture of a folder tree, a small disk of its own, a file size
// limit, local dates, and pelivar-rates run as a process with its own home.

#include <sys/resource.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace pelivar::test {

// Every entry under a folder with its bytes ("<folder>" for folders), by path relative to it:
// one comparison covers the stored rates, exval.ini and any temporary file left behind.
using Tree = std::map<std::string, std::string>;
Tree Snapshot(const std::string& folder);
// The names of a tree, for failure messages.
std::string Names(const Tree& tree);

// A small tmpfs mounted on a folder, where the machine allows it (root with the right to mount);
// unmounted again at the end. Callers fall back to a file size limit when it is not mounted.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, const std::string& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // Writes a file that takes every free block.
    void Fill(const std::string& name) const;

private:
    std::string m_folder;
    bool m_mounted = false;
};

// Limits the size of files this process writes (0: no limit) and ignores SIGXFSZ, so a write
// past the limit fails as on a full disk; restored at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    bool m_active = false;
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

// pelivar-rates with HOME and XDG_CONFIG_HOME in home (settings in home/config/Pelivar), the
// proxy variables cleared, and optionally a file size limit set before it starts.
ProgramRun RunCompanion(const std::string& home, const std::vector<std::string>& args, rlim_t fileSizeLimit = 0);

// pelivar-rates started as RunCompanion starts it, without waiting for its end; its output is
// dropped. Killed at the end when it still runs.
class RunningCompanion {
public:
    RunningCompanion(const std::string& home, const std::vector<std::string>& args);
    ~RunningCompanion();
    RunningCompanion(const RunningCompanion&) = delete;
    RunningCompanion& operator=(const RunningCompanion&) = delete;

    void Signal(int signal) const;
    // Its wait status once it ended, or nullopt when it still runs after this many seconds.
    std::optional<int> Wait(double seconds);

private:
    pid_t m_pid = -1;
};

}  // namespace pelivar::test
