// Saving the settings when the disk is full, and two programs saving at once: exval.ini is
// always a whole file the program can read, never half of one, and no temporary file stays.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TestSupport.h"

namespace pelivar::test {
namespace {

const std::string Comment = "; written by hand, kept by the program\n";

std::string SettingsText(const std::string& currency, const std::string& refreshTime)
{
    return Comment + "[options]\ncurrency=" + currency + "\nrefreshtime=" + refreshTime +
           "\npath=/srv/rates\nrefreshtype=Auto\n\n[other]\ncurrency=kept\n";
}

class SettingsFaults : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.Path()};
    const std::string folder = home / "Pelivar";
    const std::string ini = folder + "/exval.ini";
    Platform platform = MakePlatform();
};

TEST_F(SettingsFaults, SaveOnAFullDiskIsReportedAndKeepsTheFile)
{
    SmallDisk disk(folder, "64k");
    const std::string before = SettingsText("EUR", "13:30:02");
    WriteBytes(ini, before);
    RatesEngine engine(platform);
    engine.LoadSettings(engine.SettingsPath());
    ASSERT_EQ(engine.SettingsPath(), ini);
    // Where no disk can be mounted, a file size limit makes the write fail the same way; the
    // value then has to reach past the limit.
    rlim_t limit = 0;
    if (disk.Mounted()) {
        disk.Fill("filler");
        engine.Currencies = "GBP,CHF";
    } else {
        limit = 4096;
        engine.Currencies = "GBP" + std::string(5000, ',');
    }
    engine.RefreshTime = EncodeTime(7, 15, 0);
    const Tree full = Snapshot(folder);

    try {
        FileSizeLimit sizeLimit(limit);
        engine.SaveSettings(engine.SettingsPath());
        ADD_FAILURE() << "the save claimed success";
    } catch (const WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + ini);
        EXPECT_EQ(ErrorReportText(error.what()), "Unable to write to " + ini + ".");
    }
    const Tree after = Snapshot(folder);
    EXPECT_TRUE(after == full) << Names(after);

    // Once there is room again the program saves the values it kept in force.
    std::filesystem::remove(folder + "/filler");
    engine.SaveSettings(engine.SettingsPath());
    EXPECT_EQ(ReadBytes(ini), SettingsText(engine.Currencies, platform.timeText->Format(EncodeTime(7, 15, 0))));
    EXPECT_EQ(TempFolder::ListingOf(folder), "exval.ini");
}

// Two programs (the tray and a second copy, say) save different values over and over while the
// file is read between their writes.
TEST_F(SettingsFaults, TwoProgramsSavingAtOnceNeverLeaveAHalfFile)
{
    struct Values {
        std::string currency;
        double refreshTime;
    };
    const Values programs[] = {{"EUR,USD,HUF", EncodeTime(7, 0, 0)}, {"GBP,CHF", EncodeTime(19, 30, 5)}};
    std::set<std::string> wholeFiles;
    for (const Values& currency : programs)
        for (const Values& time : programs)
            wholeFiles.insert(SettingsText(currency.currency, platform.timeText->Format(time.refreshTime)));
    std::filesystem::create_directories(folder);
    WriteBytes(ini, SettingsText(programs[0].currency, platform.timeText->Format(programs[0].refreshTime)));

    constexpr int Saves = 150;
    std::vector<pid_t> children;
    for (const Values& values : programs) {
        const pid_t pid = fork();
        if (pid == 0) {
            Platform own = MakePlatform();
            RatesEngine engine(own);
            engine.Currencies = values.currency;
            engine.RefreshTime = values.refreshTime;
            int failures = 0;
            for (int i = 0; i < Saves; ++i) {
                try {
                    engine.SaveSettings(ini);
                } catch (const WriteError&) {
                    ++failures;
                }
            }
            _exit(failures == 0 ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }

    int reads = 0;
    int running = static_cast<int>(children.size());
    std::vector<int> statuses(children.size(), -1);
    while (running > 0) {
        const std::string text = ReadBytes(ini);
        ++reads;
        if (wholeFiles.count(text) == 0) {
            ADD_FAILURE() << "read " << reads << " found:\n" << text;
            break;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            if (statuses[i] == -1 && waitpid(children[i], &status, WNOHANG) == children[i]) {
                statuses[i] = status;
                --running;
            }
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (statuses[i] == -1)
            waitpid(children[i], &statuses[i], 0);
        EXPECT_TRUE(WIFEXITED(statuses[i]) && WEXITSTATUS(statuses[i]) == 0) << "program " << i << " failed a save";
    }

    const std::string last = ReadBytes(ini);
    EXPECT_EQ(wholeFiles.count(last), 1u) << last;
    RatesEngine reader(platform);
    reader.LoadSettings(ini);
    EXPECT_TRUE(reader.Currencies == programs[0].currency || reader.Currencies == programs[1].currency);
    EXPECT_TRUE(reader.AutoRefresh);
    EXPECT_EQ(reader.RatesFile, "/srv/rates/exrate.xml");
    EXPECT_EQ(TempFolder::ListingOf(folder), "exval.ini");
}

}  // namespace
}  // namespace pelivar::test
