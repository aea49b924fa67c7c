/*
 * Finds, ends and starts copies of a program by the path of its file, using real processes of a
 * small helper executable. Start launches the helper and waits for its window, because a polite
 * request to end goes through that window. FindRunningCopies collects the matching processes, and
 * EndRunningCopies ends them within a time limit and returns how many it had to terminate. The
 * tests keep a process handle of their own in Started, so they can still ask for the state and
 * exit code afterwards.
 */
#include "packaging/windows/actions/RunningProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace pelivar {
namespace {

// The folder of the running test program, with its trailing backslash: C:\\t\\a.exe gives C:\\t\\.
// Without a backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring Folder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

const std::wstring Helper = Folder() + L"running_program_helper.exe";

// A null process means the launch failed. Otherwise the caller owns the handle and closes it.
struct Started {
    HANDLE process = nullptr;
    DWORD id = 0;
};

// The LPARAM points to a pair of the wanted process id and a flag. The flag is only ever set, so
// going on with the enumeration cannot lose a match.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM found)
{
    auto* pair = reinterpret_cast<std::pair<DWORD, bool>*>(found);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == pair->first)
        pair->second = true;
    return TRUE;
}

// Starts the program and waits until its window is there to be asked.
Started Start(const std::wstring& program, const std::wstring& arguments = L"")
{
    // CreateProcessW may write into the command line, so it gets a modifiable string. The quotes
    // keep a path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return {};
    CloseHandle(process.hThread);
    std::pair<DWORD, bool> found{process.dwProcessId, false};
    // Up to 200 tries of 100 ms, about 20 seconds; after that the process is returned all the
    // same.
    for (int tries = 0; tries < 200 && !found.second; ++tries) {
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
        if (!found.second)
            Sleep(100);
    }
    return {process.hProcess, process.dwProcessId};
}

bool Contains(const RunningCopies& copies, DWORD id)
{
    // Compares ids, since two handles to one process need not have the same value.
    for (HANDLE process : copies.processes) {
        if (GetProcessId(process) == id)
            return true;
    }
    return false;
}

TEST(RunningProgram, EndsTheCopiesOfItsFileAsExitDoesOrElseTerminatesThem)
{
    struct Case {
        const char* what;
        const wchar_t* arguments;
        int terminated;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"a program that ends on WM_CLOSE", L"", 0, 0},
        {"a program that does not answer", L"--ignore-close", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started started = Start(Helper, c.arguments);
        ASSERT_NE(started.process, nullptr);
        RunningCopies copies = FindRunningCopies(Helper);
        EXPECT_TRUE(Contains(copies, started.id));
        EXPECT_TRUE(copies.ownedByThisUser);
        EXPECT_EQ(EndRunningCopies(copies, 3000), c.terminated);
        EXPECT_TRUE(copies.processes.empty());
        // A zero timeout only asks for the state: the process must already have ended when
        // EndRunningCopies returns.
        EXPECT_EQ(WaitForSingleObject(started.process, 0), WAIT_OBJECT_0);
        DWORD exitCode = 99;
        GetExitCodeProcess(started.process, &exitCode);
        EXPECT_EQ(exitCode, c.exitCode);
        CloseHandle(started.process);
    }
}

TEST(RunningProgram, LeavesACopyOfTheProgramInAnotherFolderAlone)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pelivar-running-program-test\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"running_program_helper.exe";
    ASSERT_TRUE(CopyFileW(Helper.c_str(), copy.c_str(), FALSE));
    Started other = Start(copy);
    ASSERT_NE(other.process, nullptr);

    RunningCopies copies = FindRunningCopies(Helper);
    EXPECT_FALSE(Contains(copies, other.id));
    EXPECT_TRUE(Contains(FindRunningCopies(copy), other.id));
    EndRunningCopies(copies, 3000);
    // WAIT_TIMEOUT from a zero wait means that the copy is still running.
    EXPECT_EQ(WaitForSingleObject(other.process, 0), WAIT_TIMEOUT) << "the copy elsewhere was ended";

    RunningCopies others = FindRunningCopies(copy);
    EXPECT_EQ(EndRunningCopies(others, 3000), 0);
    // Windows does not delete the file of a running program, so the clean-up waits for the end
    // first.
    EXPECT_EQ(WaitForSingleObject(other.process, 5000), WAIT_OBJECT_0);
    CloseHandle(other.process);
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(RunningProgram, StartsTheProgramAsAProcessOfItsOwn)
{
    ASSERT_TRUE(StartProgram(Helper, Folder()));
    RunningCopies copies;
    // StartProgram hands back no process here, so the new one is looked for by its file, for about
    // ten seconds at most.
    for (int tries = 0; tries < 100 && copies.processes.empty(); ++tries) {
        copies = FindRunningCopies(Helper);
        if (copies.processes.empty())
            Sleep(100);
    }
    ASSERT_EQ(copies.processes.size(), 1u);
    Sleep(500);  // its window, to be asked to end
    EXPECT_EQ(EndRunningCopies(copies, 5000), 0);
}

}  // namespace
}  // namespace pelivar
