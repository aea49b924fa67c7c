// pelivar-rates replacing a stored document that is a symbolic link or carries odd mode bits:
// the new document is a plain private data file, and a link's target is never written.
// Fetches from the loopback server on the port built into the test build's address.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

namespace pelivar::test {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(StoredDocumentMode, ReplacementIsAPrivateDataFileAndALinksTargetStaysAsItWas)
{
    NoProxy noProxy;
    LoopbackServer server{RatesPort()};
    if (!server.Running())
        GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();

    struct Case {
        const char* name;
        bool link;        // exrate.xml is a link to a file with this mode
        mode_t mode;      // of the stored file (or the link's target)
        mode_t expected;  // of the new exrate.xml
    };
    const Case cases[] = {
        {"link to a set-id, executable file", true, 06755, 0600}, {"link to a file anyone may write", true, 0666, 0600},
        {"set-uid, executable file", false, 04755, 0644},         {"sticky, group-writable file", false, 01770, 0660},
        {"file only its owner reads", false, 0400, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder home;
        const std::string folder = home / "config/Pelivar";
        fs::create_directories(folder);
        WriteBytes(folder + "/exval.ini", "[options]\ncurrency=EUR\n");
        const std::string stored = folder + "/exrate.xml";
        const std::string old = RatesDocument(LocalDate(-1), "<Rate currency=\"EUR\">4.9771</Rate>");
        const std::string target = c.link ? home / "elsewhere.xml" : stored;
        WriteBytes(target, old);
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        if (c.link)
            fs::create_symlink(target, stored);

        const ProgramRun run = RunProgram("pelivar-rates", {"--refresh"},
                                          {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(S_ISREG(ModeOf(stored)));
        EXPECT_EQ(ModeOf(stored) & 07777, c.expected);
        EXPECT_TRUE(ReadBytes(stored) == server.Fetch("/mode/doc"));
        if (c.link) {
            EXPECT_TRUE(ReadBytes(target) == old);
            EXPECT_EQ(ModeOf(target) & 07777, c.mode);
        }
    }
}

}  // namespace
}  // namespace pelivar::test
