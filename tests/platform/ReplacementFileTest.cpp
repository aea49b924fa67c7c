// Replacing a file through MakePlatform(), on the POSIX and the Windows back ends: what a killed
// program left behind goes at the next replacement; what another one is writing right now stays.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "TestSupport.h"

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

void MakeOld(const std::string& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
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

}  // namespace
}  // namespace pelivar
