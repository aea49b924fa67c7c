// What the Windows back ends do that has no POSIX counterpart: the shell's folders, files
// held open by other programs, read-only profiles, and names in any script.

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Platform.h"
#include "engine/ScopeExit.h"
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

// MSXML's UTF-16 text comes out as UTF-8, whatever the document's encoding and the system's
// code page: a letter no 8-bit code page of the region has stays itself.
TEST(MsXmlDocument, TextComesOutInUtf8)
{
    Platform platform = MakePlatform();
    TempFolder folder;
    struct Case {
        const char* name;
        std::string document;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8 euro sign", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xE2\x82\xAC\">x</r>", "\xE2\x82\xAC"},
        {"UTF-8 outside the code page", "<r a=\"\xC8\x9B\xC4\x83\">x</r>", "\xC8\x9B\xC4\x83"},
        {"windows-1252 document", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\x80\xE9\">x</r>",
         "\xE2\x82\xAC\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "doc.xml", c.document);
        ASSERT_TRUE(platform.xml->Load(folder / "doc.xml"));
        EXPECT_EQ(platform.xml->Attribute(platform.xml->TopNode("r"), "a"), c.text);
    }
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A user name in any script is the folder itself: every file call finds it, and none makes a
// look-alike name (a cedilla S turned into S would be another user's folder).
TEST(Win32BackEnds, FoldersOfAnyUserNameHoldEveryFile)
{
    Platform platform = MakePlatform();
    TempFolder temp;
    const std::string document = test::RatesDocument("2026-01-05", "<Rate currency=\"EUR\">5.0</Rate>");
    const char* const names[] = {"\xC8\x98tefan", "Ionu\xC8\x9B",
                                 "\xC5\x9E"
                                 "tefan",
                                 "\xE6\x9D\xB1\xE4\xBA\xAC"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string folder = temp / name;
        for (char& c : folder)
            c = c == '/' ? '\\' : c;
        folder += "\\AppData\\Roaming\\Pelivar";
        ASSERT_TRUE(platform.folders->CreateFolder(folder));
        EXPECT_TRUE(Exists(Wide(folder)));

        const std::string rates = folder + "\\exrate.xml";
        std::unique_ptr<ReplacementFile> file = platform.files->StartReplacing(rates);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(document.data(), document.size()) && file->Finish() && file->Commit());
        file.reset();
        EXPECT_TRUE(platform.files->ModifiedUtc(rates).has_value());
        ASSERT_TRUE(platform.xml->Load(rates)) << platform.xml->LoadError();
        EXPECT_TRUE(platform.xml->TopNode("DataSet"));
        platform.xml->Close();

        const std::string ini = folder + "\\exval.ini";
        ASSERT_TRUE(platform.profile->WriteString(ini, "options", "currency", "USD,EUR"));
        EXPECT_EQ(platform.profile->ReadString(ini, "options", "currency", ""), "USD,EUR");
        EXPECT_TRUE(Exists(Wide(ini)));
        EXPECT_EQ(temp.Listing().find('?'), std::string::npos) << temp.Listing();
    }
    EXPECT_FALSE(Exists(Wide(temp / "Stefan")));
}

// The profile file keeps its 8-bit form: a new one has no byte-order mark and its text is in the
// system code page, and one an older version wrote reads as it did, its other lines unchanged.
TEST(Win32ProfileFile, TheFileStaysInTheSystemCodePage)
{
    const UINT page = GetACP();
    if (page != 1252 && page != 1250)
        GTEST_SKIP() << "the cases are written for code pages 1252 and 1250";
    Platform platform = MakePlatform();
    TempFolder folder;
    const std::string ini = folder / "exval.ini";
    ASSERT_TRUE(platform.profile->WriteString(ini, "options", "currency", "EUR"));
    EXPECT_EQ(ReadBytes(ini), "[options]\r\ncurrency=EUR\r\n");

    // e acute is 0xE9 in 1252 and 1250 alike.
    const std::string older = "[options]\r\ncurrency=EUR\r\npath=C:\\Jos\xE9\\exrate.xml\r\n";
    WriteBytes(ini, older);
    EXPECT_EQ(platform.profile->ReadString(ini, "options", "path", ""), "C:\\Jos\xC3\xA9\\exrate.xml");
    ASSERT_TRUE(platform.profile->WriteString(ini, "options", "refreshtime", "13:30:02"));
    EXPECT_EQ(ReadBytes(ini), older + "refreshtime=13:30:02\r\n");
    // Neither code page has t with comma below; 1250 has t with cedilla (0xFE).
    ASSERT_TRUE(platform.profile->WriteString(ini, "options", "currency", "Ionu\xC8\x9B"));
    EXPECT_EQ(platform.profile->ReadString(ini, "options", "currency", ""), "Ionu?");
    if (page == 1250) {
        ASSERT_TRUE(platform.profile->WriteString(ini, "options", "currency", "Ionu\xC5\xA3"));
        EXPECT_EQ(platform.profile->ReadString(ini, "options", "currency", ""), "Ionu\xC5\xA3");
        EXPECT_EQ(ReadBytes(ini),
                  "[options]\r\ncurrency=Ionu\xFE\r\npath=C:\\Jos\xE9\\exrate.xml\r\nrefreshtime=13:30:02\r\n");
    }
}

// The roaming folder is the one the user's shell folders name, whatever its letters; one that
// cannot hold the program's files is refused with its cause, never replaced by another.
TEST(Win32Folders, TheRoamingFolderIsTheUsersOwnOrNamedAsUnusable)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                      0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
        ERROR_SUCCESS);
    std::wstring saved(1024, L'\0');
    DWORD savedSize = static_cast<DWORD>(saved.size() * sizeof(wchar_t));
    DWORD type = 0;
    const bool hadValue = RegQueryValueExW(key, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(saved.data()),
                                           &savedSize) == ERROR_SUCCESS;
    auto set = [key](const std::wstring& value) {
        RegSetValueExW(key, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    // Put back however the test ends: every later test and program of the prefix reads it.
    const ScopeExit restore([&] {
        if (hadValue)
            RegSetValueExW(key, L"AppData", 0, type, reinterpret_cast<const BYTE*>(saved.data()), savedSize);
        else
            RegDeleteValueW(key, L"AppData");
        RegCloseKey(key);
    });
    Platform platform = MakePlatform();
    const std::string fine = "C:\\users\\\xC8\x98tefan Ionu\xC8\x9B\\AppData\\Roaming";
    struct Case {
        std::wstring value;
        std::string folder;
        std::string problem;  // its start
    };
    const Case cases[] = {
        {Wide(fine), fine, ""},
        {Wide(fine) + L"\\", fine, ""},
        {L"C:\\users\\" + std::wstring(230, L'x'), "", "the folder name cannot be used: C:\\users\\xxx"},
        // Past MAX_PATH: the shell gives its default folder instead.
        {L"C:\\users\\\u0218tefan\\" + std::wstring(300, L'x'), "",
         "the folder name cannot be used: C:\\users\\\xC8\x98tefan\\xxx"},
        {L"C:\\users\\Ionu\xD800", "", "the folder name cannot be used: C:\\users\\Ionu? is not valid Unicode"},
    };
    for (const Case& c : cases) {
        set(c.value);
        SCOPED_TRACE(platform.folders->AppDataProblem());
        EXPECT_EQ(platform.folders->AppDataFolder(), c.folder);
        EXPECT_EQ(platform.folders->AppDataProblem().substr(0, c.problem.size()), c.problem);
        EXPECT_EQ(platform.folders->AppDataProblem().empty(), c.problem.empty());
    }
    // The longest folder that holds every file, and one character more.
    set(L"C:\\" + std::wstring(214, L'x'));
    EXPECT_EQ(platform.folders->AppDataFolder(), "C:\\" + std::string(214, 'x'));
    set(L"C:\\" + std::wstring(215, L'x'));
    EXPECT_EQ(platform.folders->AppDataFolder(), "");
    const std::string problem = platform.folders->AppDataProblem();
    EXPECT_NE(problem.find("is 218 characters long"), std::string::npos) << problem;
    // The middle left out, so that a message box shows the whole message.
    EXPECT_NE(problem.find("C:\\" + std::string(57, 'x') + "\xE2\x80\xA6" + std::string(40, 'x') + " is"),
              std::string::npos)
        << problem;
}

}  // namespace
}  // namespace pelivar
