// pelivar-rates.exe run as a process: Ctrl+C, which Windows delivers on a thread of its own,
// ends a fetch that the bank holds up; stored documents that MSXML refuses are named.

#include <gtest/gtest.h>

#include <io.h>
#include <windows.h>

#include <ctime>
#include <string>

#include "cli/TerminalOutput.h"
#include "engine/ScopeExit.h"
#include "platform/win32/Win32Text.h"
#include "tests/support/LoopbackServer.h"
#include "engine/Platform.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/CompanionProcess.h"

namespace pelivar {
namespace {

using test::BesideThisProgram;
using test::CompanionRun;
using test::RunCompanion;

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
    const std::string folder = MakePlatform().folders->AppDataFolder() + "\\Pelivar";
    std::string command = "\"" + BesideThisProgram("pelivar-rates.exe") + "\" --refresh";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A console of its own, which this test then joins to press Ctrl+C there.
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    bool pressed = false;
    if (bank.WaitForConnection()) {
        // The request has gone out and the companion waits for the answer.
        FreeConsole();
        if (AttachConsole(process.dwProcessId)) {
            SetConsoleCtrlHandler(nullptr, TRUE);
            pressed = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            FreeConsole();
        }
    }
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    // Only now: the event reaches this process too, on a thread of its own, some time after.
    SetConsoleCtrlHandler(nullptr, FALSE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    if (!ended)
        TerminateProcess(process.hProcess, 9);
    CloseHandle(process.hProcess);
    if (!pressed)
        GTEST_SKIP() << "Ctrl+C could not be pressed on the companion's console here";
    ASSERT_TRUE(ended);
    // It ends as Ctrl+C ends a program (the C library's exit status for SIGINT is 3), not with
    // the failed fetch's 1.
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(TemporaryFiles(folder), "");
}

// The companion's text on a console is its characters, whatever the console's code page; in a
// file or a pipe it is UTF-8.
TEST(Win32Companion, TextReachesAConsoleAsCharactersAndAFileAsUtf8)
{
    const std::string text = "could not write C:\\users\\\xC8\x98tefan Ionu\xC8\x9B\\exrate.xml\n";
    const std::wstring shown = L"could not write C:\\users\\\u0218tefan Ionu\u021b\\exrate.xml";

    test::TempFolder folder;
    const std::string file = folder.Path() + "\\out.txt";
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    Print(stream, text);
    std::fclose(stream);
    EXPECT_EQ(test::ReadBytes(file), text);

    // A console of this test's own, its screen read back.
    FreeConsole();
    if (!AllocConsole())
        GTEST_SKIP() << "no console can be made here";
    const ScopeExit leave([] { FreeConsole(); });
    SetConsoleOutputCP(437);  // a code page with neither letter
    // Readable too, so that the screen can be read back through it.
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    std::FILE* console = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(screen), 0), "w");
    ASSERT_NE(console, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &before));
    Print(console, text);
    std::fflush(console);
    std::wstring row(shown.size(), L'\0');
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()),
                                            {0, before.dwCursorPosition.Y}, &read));
    row.resize(read);
    std::fclose(console);
    EXPECT_TRUE(row == shown) << NarrowText(row);
}

TEST(Win32Companion, StoredDocumentsTheParserRefusesAreNamed)
{
    const std::string folder = MakePlatform().folders->AppDataFolder() + "\\Pelivar";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\history").c_str(), nullptr);
    const std::time_t now = std::time(nullptr);
    const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
    const std::string yearly = folder + "\\history\\nbrfxrates" + year + ".xml";
    // MSXML refuses a document type declaration, however harmless.
    const std::string document = test::RatesDocument(year + "-01-05", "<Rate currency=\"EUR\">5.0</Rate>");
    const std::string refused =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE DataSet>\n" + document.substr(document.find("<DataSet"));
    test::WriteBytes(folder + "\\exrate.xml", refused);
    test::WriteBytes(yearly, refused);
    test::WriteBytes(folder + "\\exval.ini", "[options]\r\ncurrency=EUR\r\n");

    const CompanionRun daily = RunCompanion("--offline");
    EXPECT_EQ(daily.status, 0u);
    EXPECT_EQ(daily.err,
              "The stored document could not be read (a document type declaration (DOCTYPE) is not "
              "accepted): fetch it again with --refresh.\r\n");

    const CompanionRun history = RunCompanion("--offline --history 366");
    EXPECT_NE(history.err.find("the stored document " + yearly + " could not be read (a document type declaration"),
              std::string::npos)
        << history.err;

    DeleteFileA(yearly.c_str());
    DeleteFileA((folder + "\\exrate.xml").c_str());
    DeleteFileA((folder + "\\exval.ini").c_str());
}

// The url key sends the companion's fetches to the address it names (here the test server's
// port, not the built-in one): the daily, the ten-day and the yearly documents. The documents'
// dates lie years back, so that they hold on any day the test runs.
TEST(Win32Companion, TheUrlKeyNamesTheBankForAllThreeDocuments)
{
    test::LoopbackServer server;
    if (!server.Running() || server.Port() == test::RatesPort())
        GTEST_SKIP() << "no loopback server on a port of its own";
    const std::string folder = MakePlatform().folders->AppDataFolder() + "\\Pelivar";
    CreateDirectoryA(folder.c_str(), nullptr);
    const ScopeExit cleanUp([&folder] {
        for (const char* name : {"exval.ini", "exrate.xml", "refresh.ini"})
            DeleteFileA((folder + "\\" + name).c_str());
    });
    test::WriteBytes(folder + "\\exval.ini", "[options]\r\ncurrency=EUR\r\nrefreshtime=0:00:00\r\nurl=" +
                                                 server.Url("/nbrfxrates.xml") + "\r\n");
    server.Reset();
    server.SetAnswer("doc?date=2020-01-10");

    // Days behind: the ten-day document.
    test::WriteBytes(folder + "\\exrate.xml", test::RatesDocument("2020-01-02", "<Rate currency=\"EUR\">4.7</Rate>"));
    const CompanionRun automatic = RunCompanion("");
    EXPECT_EQ(automatic.status, 0u) << automatic.err;
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates10days.xml\n");
    EXPECT_NE(test::ReadBytes(folder + "\\exrate.xml").find("<Cube date=\"2020-01-09\">"), std::string::npos);

    server.Reset();
    server.SetAnswer("doc?date=2020-01-10");
    const CompanionRun refresh = RunCompanion("--refresh");
    EXPECT_EQ(refresh.status, 0u) << refresh.err;
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates.xml\n");

    // The yearly documents come from beside it too (none is served: the request is what counts).
    server.Reset();
    RunCompanion("--history 1");
    const std::time_t now = std::time(nullptr);
    const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
    EXPECT_NE(server.RequestedPaths().find("/files/xml/years/nbrfxrates" + year + ".xml"), std::string::npos)
        << server.RequestedPaths();

    // Neither https nor on this computer: said, and not used.
    test::WriteBytes(folder + "\\exval.ini", "[options]\r\ncurrency=EUR\r\nurl=http://example.org/nbrfxrates.xml\r\n");
    const CompanionRun refused = RunCompanion("--offline");
    EXPECT_EQ(refused.status, 0u);
    EXPECT_EQ(refused.err.rfind("pelivar-rates: the url setting is not used, as its address is neither https nor on "
                                "this computer: http://example.org/nbrfxrates.xml; the rates come from ",
                                0),
              0u)
        << refused.err;
    const std::string history = folder + "\\history";
    DeleteFileA((history + "\\nbrfxrates" + year + ".xml").c_str());
}

}  // namespace
}  // namespace pelivar
