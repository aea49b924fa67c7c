// pelivar-rates.exe run as a process: Ctrl+C, which Windows delivers on a thread of its own,
// ends a fetch that the bank holds up.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "LoopbackServer.h"
#include "Platform.h"

namespace pelivar {
namespace {

// This test lets the console's Ctrl+C pass; the companion on the same console gets it.
BOOL WINAPI LetItPass(DWORD event)
{
    return event == CTRL_C_EVENT;
}

std::string BesideThisProgram(const std::string& name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

// Names in folder that end as the fetch's temporary files do.
std::string TemporaryFiles(const std::string& folder)
{
    std::string names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\exrate.xml.*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names += std::string(found.cFileName) + " ";
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

TEST(Win32Companion, CtrlCEndsAFetchTheBankHoldsUpAndLeavesNoTemporaryFile)
{
    const int port = test::RatesPort();
    if (port == 0)
        GTEST_SKIP() << "the built-in address is not on loopback";
    test::SilentServer bank(port);
    if (bank.Port() == 0)
        GTEST_SKIP() << "the rates port is in use (another test's server): run again";
    if (!GetConsoleWindow() && !AllocConsole() && GetLastError() != ERROR_ACCESS_DENIED)
        GTEST_SKIP() << "no console to send Ctrl+C on";
    ASSERT_TRUE(SetConsoleCtrlHandler(LetItPass, TRUE));

    const std::string folder = MakePlatform().folders->AppDataFolder() + "\\Pelivar";
    std::string command = "\"" + BesideThisProgram("pelivar-rates.exe") + "\" --refresh";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    CloseHandle(process.hThread);
    ASSERT_TRUE(bank.WaitForConnection());
    // The request has gone out and the companion waits for the answer.
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    if (!ended)
        TerminateProcess(process.hProcess, 9);
    CloseHandle(process.hProcess);
    SetConsoleCtrlHandler(LetItPass, FALSE);
    ASSERT_TRUE(ended);
    // It ends as Ctrl+C ends a program (the C library's exit status for SIGINT is 3), not with
    // the failed fetch's 1.
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(TemporaryFiles(folder), "");
}

}  // namespace
}  // namespace pelivar
