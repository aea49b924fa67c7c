// Replacing a file through MakePlatform(), on the POSIX and the Windows back ends: what a killed
// program left behind goes at the next replacement; what another one is writing right now stays.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/BankCalendar.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

namespace fs = std::filesystem;
using test::Exists;

// A temporary file of target's own naming, left as a program killed mid-write leaves it.
std::string Abandoned(Files& files, const std::string& target, const std::string& aside)
{
    std::unique_ptr<ReplacementFile> replacement = files.StartReplacing(target);
    if (!replacement)
        return "";
    replacement->Write("half a document", 15);
    replacement->Finish();
    const std::string path = replacement->TempPath();
    // Out of its owner's reach while it cleans up, then back.
    fs::rename(path, aside);
    replacement.reset();
    fs::rename(aside, path);
    return path;
}

// Sets the last write an hour back.
void MakeOld(const std::string& path)
{
#ifdef _WIN32
    // The C library's way (_wutime) is refused under Wine.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 3600ULL * 10000000ULL;  // 100 ns units
    const FILETIME hourAgo{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &hourAgo));
    CloseHandle(file);
#else
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
#endif
}

TEST(ReplacementFile, LeftoversOfAKilledProgramGoAtTheNextReplacement)
{
    test::TempFolder folder;
    Platform platform = MakePlatform();
    const std::string target = folder / "exrate.xml";
    test::WriteBytes(target, "stored");

    const std::string old = Abandoned(*platform.files, target, folder / "aside");
    const std::string recent = Abandoned(*platform.files, target, folder / "aside");
    ASSERT_NE(old, "");
    ASSERT_NE(recent, "");
    MakeOld(old);
    // However old, what is not a temporary file of this target stays.
    const std::string suffix = old.substr(target.size());
    const std::string others[] = {folder / "exval.ini" + suffix, target + ".bak", target + suffix + "x",
                                  folder / "exrate" + suffix};
    for (const std::string& other : others) {
        test::WriteBytes(other, "someone else's");
        MakeOld(other);
    }
    // A folder named like a leftover is no leftover.
    std::string leftoverFolder = old;
    leftoverFolder[target.size() + 1] = old[target.size() + 1] == '0' ? '1' : '0';
    fs::create_directory(leftoverFolder);
    MakeOld(leftoverFolder);

    {
        std::unique_ptr<ReplacementFile> replacement = platform.files->StartReplacing(target);
        ASSERT_TRUE(replacement);
        EXPECT_FALSE(Exists(old)) << old;
        EXPECT_TRUE(Exists(recent)) << "a replacement still being written went";
        for (const std::string& other : others)
            EXPECT_TRUE(Exists(other)) << other;
        EXPECT_TRUE(fs::is_directory(leftoverFolder));
    }
    EXPECT_EQ(test::ReadBytes(target), "stored");
}

// The time a file was written, as the yearly documents of an older build are judged by: a file
// written now reads as now by the machine's clock.
TEST(ReplacementFile, AFilesWriteTimeIsTheClocks)
{
    test::TempFolder folder;
    Platform platform = MakePlatform();
    const std::string file = folder / "nbrfxrates2026.xml";
    EXPECT_FALSE(platform.files->ModifiedUtc(file)) << "no file, no time";
    test::WriteBytes(file, "stored");
    const double minute = 1.0 / (24 * 60);
    const std::optional<double> written = platform.files->ModifiedUtc(file);
    ASSERT_TRUE(written);
    EXPECT_NEAR(BucharestFromUtc(*written), platform.clock->BankNow(), minute);
}

}  // namespace
}  // namespace pelivar
