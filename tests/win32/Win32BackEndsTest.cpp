// What the Windows back ends do that has no POSIX counterpart: the shell's folders, files
// held open by other programs, read-only profiles, and text in the system code page.

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Platform.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The bank's clock is Bucharest's, two hours ahead of UTC in winter and three in summer,
// whatever zone this machine is set to.
TEST(Win32Clock, BankTimeIsBucharestTime)
{
    Platform platform = MakePlatform();
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    const double bank = platform.clock->BankNow();
    const double hoursAhead = (bank - (EncodeDate(utc.wYear, utc.wMonth, utc.wDay) +
                                       EncodeTime(utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds))) *
                              24;
    const bool summer = utc.wMonth > 3 && utc.wMonth < 10;
    const bool winter = utc.wMonth < 3 || utc.wMonth > 10;
    if (summer)
        EXPECT_NEAR(hoursAhead, 3, 0.02);
    else if (winter)
        EXPECT_NEAR(hoursAhead, 2, 0.02);
    else
        EXPECT_TRUE(std::abs(hoursAhead - 2) < 0.02 || std::abs(hoursAhead - 3) < 0.02) << hoursAhead;
}

TEST(Win32Folders, ShellFoldersAndTheExecutable)
{
    Platform platform = MakePlatform();
    const std::string appData = platform.folders->AppDataFolder();
    ASSERT_FALSE(appData.empty());
    EXPECT_NE(appData.back(), '\\');
    const DWORD attributes = GetFileAttributesA(appData.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(platform.folders->ExecutableName(), "win32_tests.exe");
    EXPECT_EQ(platform.folders->PathSeparator(), '\\');

    TempFolder folder;
    WriteBytes(folder / "file", "x");
    struct Case {
        std::string path;
        bool created;
    };
    const Case cases[] = {
        {folder / "a\\b/c", true},
        {folder / "a\\b/c", true},  // already there
        {folder / "file\\below", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform.folders->CreateFolder(c.path), c.created);
    }
}

// Another program holding the stored document open without delete sharing (a viewer, a
// virus scanner) makes the swap fail: the old file stays, the new one is not left behind.
TEST(Win32Files, TargetHeldOpenByAnotherProgramStaysAsItWas)
{
    Platform platform = MakePlatform();
    TempFolder folder;
    const std::string target = folder / "exrate.xml";
    WriteBytes(target, "old");
    HANDLE holder = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        std::unique_ptr<ReplacementFile> replacement = platform.files->StartReplacing(target);
        ASSERT_TRUE(replacement);
        ASSERT_TRUE(replacement->Write("new", 3));
        ASSERT_TRUE(replacement->Finish());
        EXPECT_FALSE(replacement->Commit());
    }
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(folder.Listing(), "exrate.xml");

    std::unique_ptr<ReplacementFile> replacement = platform.files->StartReplacing(target);
    ASSERT_TRUE(replacement);
    ASSERT_TRUE(replacement->Write("new", 3) && replacement->Finish() && replacement->Commit());
    replacement.reset();
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(folder.Listing(), "exrate.xml");
}

// Writes go through WritePrivateProfileStringA; what they leave is what the API reads.
TEST(Win32ProfileFile, WritesAreWhatTheSystemReads)
{
    Platform platform = MakePlatform();
    TempFolder folder;
    const std::string ini = folder / "exval.ini";  // forward slashes: still this file, not the Windows folder
    ASSERT_TRUE(platform.profile->WriteString(ini, "options", "currency", "EUR,USD"));
    ASSERT_TRUE(platform.profile->WriteString(ini, "options", "refreshtime", "1:30:02 PM"));
    char value[2048] = {};
    std::string native = ini;
    for (char& c : native)
        c = c == '/' ? '\\' : c;
    GetPrivateProfileStringA("OPTIONS", "Currency", "", value, sizeof value, native.c_str());
    EXPECT_STREQ(value, "EUR,USD");
    EXPECT_EQ(platform.profile->ReadString(ini, "options", "refreshtime", ""), "1:30:02 PM");
    EXPECT_EQ(folder.Listing(), "exval.ini");

    const std::string longValue(3000, 'v');
    ASSERT_TRUE(platform.profile->WriteString(ini, "options", "currency", longValue));
    EXPECT_EQ(platform.profile->ReadString(ini, "options", "currency", ""), std::string(2047, 'v'));
}

TEST(Win32ProfileFile, ReadOnlyFileRefusesTheWriteAndStaysAsItWas)
{
    Platform platform = MakePlatform();
    TempFolder folder;
    const std::string ini = folder / "exval.ini";
    const std::string original = "[options]\r\ncurrency=EUR\r\n";
    WriteBytes(ini, original);
    ASSERT_TRUE(SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform.profile->WriteString(ini, "options", "currency", "USD"));
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(ini), original);
    EXPECT_EQ(folder.Listing(), "exval.ini");
}

// A pipe or a device named where a stored file belongs is refused at once: reading it would wait
// for a writer, as a FIFO would on Linux. A pipe with instances left to connect to stands for one.
TEST(Win32BackEnds, PipesAndDevicesAreNoStoredFiles)
{
    Platform platform = MakePlatform();
    const std::string pipe = "\\\\.\\pipe\\pelivar-test-" + std::to_string(GetCurrentProcessId());
    std::vector<HANDLE> instances;
    for (int i = 0; i < 8; ++i)
        instances.push_back(CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                             PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
    ASSERT_NE(instances.front(), INVALID_HANDLE_VALUE);
    for (const std::string& path : {pipe, std::string("NUL")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform.xml->Load(path));
        EXPECT_EQ(platform.xml->LoadError(), "not a regular file");
        EXPECT_EQ(platform.profile->ReadString(path, "options", "currency", "<default>"), "<default>");
        EXPECT_FALSE(platform.profile->WriteString(path, "options", "currency", "EUR"));
    }
    for (HANDLE instance : instances)
        CloseHandle(instance);
}

// MSXML's UTF-16 text comes out in the system code page, with the system's best-fit
// mapping: a letter the code page lacks becomes its nearest (a-breve: 'a') or '?'.
TEST(MsXmlDocument, TextComesOutInTheSystemCodePage)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252";
    Platform platform = MakePlatform();
    TempFolder folder;
    struct Case {
        const char* name;
        std::string document;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8 euro sign", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xE2\x82\xAC\">x</r>", "\x80"},
        {"UTF-8 outside the code page", "<r a=\"\xC8\x9B\xC4\x83\">x</r>", "?a"},
        {"windows-1252 document", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\x80\xE9\">x</r>",
         "\x80\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "doc.xml", c.document);
        ASSERT_TRUE(platform.xml->Load(folder / "doc.xml"));
        EXPECT_EQ(platform.xml->Attribute(platform.xml->TopNode("r"), "a"), c.text);
    }
}

}  // namespace
}  // namespace pelivar
