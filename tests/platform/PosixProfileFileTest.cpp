// POSIX only: special files, links, modes and a file system that refuses writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "engine/Platform.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class PosixProfileFileTest : public ::testing::Test {
protected:
    Platform platform = MakePlatform();
    ProfileFile& profile = *platform.profile;
    test::TempFolder folder;
};

// A FIFO or a device in the file's place must neither block nor be written through.
TEST_F(PosixProfileFileTest, SpecialFilesReadAsMissingAndAreNotWritten)
{
    std::string fifo = folder / "exval.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(profile.ReadString(fifo, "options", "currency", "EUR,USD"), "EUR,USD");
    EXPECT_FALSE(profile.WriteString(fifo, "options", "currency", "EUR"));
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(folder.Listing(), "exval.ini");
    EXPECT_EQ(profile.ReadString("/dev/zero", "options", "currency", "EUR,USD"), "EUR,USD");
}

TEST_F(PosixProfileFileTest, FileSystemThatRefusesLeavesNoTrace)
{
    // /proc takes no new files, not even as root.
    EXPECT_FALSE(profile.WriteString("/proc/pelivar-exval.ini", "options", "currency", "EUR"));
    EXPECT_FALSE(test::Exists("/proc/pelivar-exval.ini"));
}

// A disk that fills up mid-write, as a file size limit makes write(2) fail.
TEST_F(PosixProfileFileTest, WriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    std::string ini = folder / "exval.ini";
    const std::string before = "[options]\npath=/srv/rates\ncurrency=USD\n";
    WriteBytes(ini, before);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = profile.WriteString(ini, "options", "currency", std::string(8192, 'E'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(ini), before);
    EXPECT_EQ(folder.Listing(), "exval.ini");
}

TEST_F(PosixProfileFileTest, ReplacementKeepsModeAndLinks)
{
    std::string real = folder / "real.ini";
    std::string link = folder / "exval.ini";
    WriteBytes(real, "[options]\ncurrency=USD\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);

    ASSERT_TRUE(profile.WriteString(link, "options", "currency", "EUR"));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(real), "[options]\ncurrency=EUR\n");
    EXPECT_EQ(folder.Listing(), "exval.ini real.ini");
}

}  // namespace
}  // namespace pelivar
