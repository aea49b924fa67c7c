// The fault matrix: every way a fetch or a save can go wrong, each fetch fault run through the
// engine as the tray drives it (the refresh check on a click, then the menu's Refresh) and
// through pelivar-rates as a process. For every fault the stored rates and exval.ini keep their
// bytes, the user is told in the program's words, no temporary file stays behind, and once the
// fault is gone the next click fetches and shows today's rates.
//
// The loopback server runs on the port of the test build's built-in address.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RefreshSequences.h"
#include "tests/support/TestSupport.h"

namespace pelivar::test {
namespace {

namespace fs = std::filesystem;

// The engine's client here gives up on a whole fetch after this many seconds (the program allows
// a minute, the test build's pelivar-rates 6 s).
constexpr long WholeFetchSeconds = 4;
// A document of about 5 MB on a disk of 1 MiB runs the disk full mid-write.
constexpr const char* SmallDiskSize = "1m";
constexpr rlim_t SmallDiskBytes = 1024 * 1024;

// One user's files: settings in <home>/config/Pelivar, the stored rates wherever "path=" says.
struct World {
    TempFolder home;
    const std::string programFolder = home / "config/Pelivar";
    std::string ratesFolder = programFolder;
    std::unique_ptr<SmallDisk> disk;
    rlim_t fileSizeLimit = 0;  // stands in for a small disk where none can be mounted

    std::string Settings() const { return programFolder + "/exval.ini"; }
    std::string Rates() const { return ratesFolder + "/exrate.xml"; }
    bool HasStoredRates() const { return fs::is_regular_file(Rates()); }
    // What a folder holding the stored rates should list after a good fetch.
    // After a fetch that went well: the program folder also keeps when it was made.
    std::string ExpectedListing() const
    {
        return ratesFolder == programFolder ? "exrate.xml exval.ini refresh.ini" : "exrate.xml";
    }
};

struct Fault {
    std::string name;
    std::string answer;                   // the server's answer for /nbrfxrates.xml meanwhile
    std::function<void(World&)> arrange;  // puts the fault in place before the settings are written
    std::function<void(World&)> repair;   // takes it away again before the next click
    bool companion = true;                // false: only through the engine
};

class FaultMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (FakeTimeLibrary().empty())
            GTEST_SKIP() << "libfaketime is not installed";
        server.emplace(RatesPort());
        if (!server->Running())
            GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();
    }

    // Every fetch fault; the stored rates are dated yesterday and the refresh time is midnight,
    // so each click is due to fetch.
    std::vector<Fault> Faults()
    {
        std::vector<Fault> faults;
        for (const BadServerAnswer& bad : BadServerAnswers(DayText(2)))
            faults.push_back({bad.name, bad.answer, {}, {}});
        faults.insert(faults.end(),
                      {
                          // pelivar-rates waits the program's full 30 s for a stalled server: engine only.
                          {"server stalls mid-body", "stall", {}, {}, false},
                          // Never a stall, yet the whole document would take days. The server sends the rest
                          // after 30 s, so a fetch without an end of its own ends, and stores it.
                          {"server trickles two bytes a second", "trickle?seconds=30", {}, {}},
                          // The program's address is built in: the server itself goes away.
                          {"connection refused", "doc", [this](World&) { server.reset(); },
                           [this](World&) { server.emplace(RatesPort()); }},
                          {"missing target folder", "doc", [](World& w) { w.ratesFolder = w.home / "missing/rates"; },
                           [](World& w) { fs::create_directories(w.ratesFolder); }},
                          {"target is a folder", "doc",
                           [](World& w) {
                               fs::create_directories(w.Rates());
                               WriteBytes(w.Rates() + "/inside.txt", "kept");
                           },
                           [](World& w) { fs::remove_all(w.Rates()); }},
                          {"target's folder is a file", "doc",
                           [](World& w) {
                               w.ratesFolder = w.programFolder + "/rates";
                               WriteBytes(w.ratesFolder, "a file where the folder should be");
                           },
                           [](World& w) {
                               fs::remove(w.ratesFolder);
                               fs::create_directory(w.ratesFolder);
                           }},
                          {"disk runs full mid-write", "large",
                           [](World& w) {
                               w.ratesFolder = w.home / "disk";
                               w.disk = std::make_unique<SmallDisk>(w.ratesFolder, SmallDiskSize);
                               if (!w.disk->Mounted())
                                   w.fileSizeLimit = SmallDiskBytes;
                           },
                           [](World& w) { w.fileSizeLimit = 0; }},  // today's document is small: it fits
                      });
        // The bank's address sends the program on to a server whose certificate no one trusts.
        tls.emplace(0, LoopbackServer::Scheme::Https);
        if (tls->Running())
            faults.push_back({"TLS certificate no one trusts", "redirect?to=" + tls->Url("/nbrfxrates.xml"), {}, {}});
        else
            ADD_FAILURE() << "no TLS loopback server (python3 with openssl): that fault goes untested";
        return faults;
    }

    // Builds the user's files around a fault: exval.ini with a due refresh time, and yesterday's
    // rates wherever there is a folder for them.
    void Arrange(World& world, const Fault& fault)
    {
        fs::create_directories(world.programFolder);
        if (!server)
            server.emplace(RatesPort());  // an earlier row that stopped it ended early
        if (fault.arrange)
            fault.arrange(world);
        std::string settings = "; set by hand\n[options]\ncurrency=EUR,USD\nrefreshtime=0:00:00\n";
        if (world.ratesFolder != world.programFolder)
            settings += "path=" + world.ratesFolder + "\n";
        settings += "refreshtype=click\n";
        WriteBytes(world.Settings(), settings);
        if (fs::is_directory(world.ratesFolder) && !fs::exists(world.Rates()))
            WriteBytes(world.Rates(), RatesDocument(DayText(-1), "<Rate currency=\"EUR\">4.9771</Rate>"));
        if (server)
            server->SetAnswer(fault.answer);
    }

    // Takes the fault away and has the server offer today's document.
    std::string Repair(World& world, const Fault& fault)
    {
        if (fault.repair)
            fault.repair(world);
        if (!server || !server->Running())
            return "";
        server->Reset();
        const std::string served = server->Fetch("/mode/doc");
        server->Reset();
        return served;
    }

    void ThroughTheEngine(const Fault& fault)
    {
        World world;
        Arrange(world, fault);
        ScopedEnv config{"XDG_CONFIG_HOME", world.home / "config"};
        Platform platform = MakePlatform();
        // After 13:00, when the bank has published the day's fixing.
        InstallFakeClock(platform, Today() + EncodeTime(14, 0, 0));
        platform.http = ImpatientHttpClient(WholeFetchSeconds);
        RatesEngine engine(platform);
        std::vector<RefreshOutcome> outcomes;
        engine.OnRefresh = [&outcomes](RefreshOutcome outcome) { outcomes.push_back(outcome); };
        engine.LoadSettings(engine.SettingsPath());
        ASSERT_EQ(engine.RatesFile, world.Rates());
        const bool hadRates = world.HasStoredRates();
        const Tree before = Snapshot(world.home.Path());

        bool refreshed = true;
        {
            FileSizeLimit limit(world.fileSizeLimit);
            engine.CheckRefresh();                                               // a click
            refreshed = engine.DownloadFile(engine.Url, engine.RatesFile).Ok();  // the menu's Refresh
        }
        EXPECT_EQ(outcomes, FailedRefresh);
        EXPECT_FALSE(refreshed);
        const Tree after = Snapshot(world.home.Path());
        EXPECT_TRUE(after == before) << "before: " << Names(before) << "\nafter:  " << Names(after);
        // The old rates are still shown (or, where there were none, the no-data text).
        const std::string caption = engine.RatesCaption();
        EXPECT_NE(caption.find(hadRates ? "Date: " + DayText(-1) : std::string(NoDataText)), std::string::npos)
            << caption;

        const std::string served = Repair(world, fault);
        outcomes.clear();
        engine.CheckRefresh();
        EXPECT_EQ(outcomes, Refreshed);
        EXPECT_TRUE(ReadBytes(world.Rates()) == served);
        EXPECT_NE(engine.RatesCaption().find("Date: " + DayText(0)), std::string::npos);
        EXPECT_EQ(TempFolder::ListingOf(world.ratesFolder), world.ExpectedListing());
        EXPECT_TRUE(ReadBytes(world.Settings()) == before.at("config/Pelivar/exval.ini"));
    }

    void ThroughTheCompanion(const Fault& fault)
    {
        World world;
        Arrange(world, fault);
        const bool hadRates = world.HasStoredRates();
        const Tree before = Snapshot(world.home.Path());

        const ProgramRun check = RunCompanion(world.home.Path(), {}, world.fileSizeLimit);
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_TRUE(IsCompanionFailure(check.err)) << check.err;
        EXPECT_EQ(check.out.rfind("Exchange rates (RON):\n", 0), 0u) << check.out;
        EXPECT_NE(check.out.find(hadRates ? "Date: " + DayText(-1) : std::string(NoDataText)), std::string::npos)
            << check.out;
        Tree after = Snapshot(world.home.Path());
        EXPECT_TRUE(after == before) << "before: " << Names(before) << "\nafter:  " << Names(after);

        const ProgramRun refresh = RunCompanion(world.home.Path(), {"--refresh"}, world.fileSizeLimit);
        EXPECT_EQ(refresh.exitCode, 1);
        EXPECT_TRUE(IsCompanionFailure(refresh.err, "Error! Tray again to refresh!\n")) << refresh.err;
        after = Snapshot(world.home.Path());
        EXPECT_TRUE(after == before) << "before: " << Names(before) << "\nafter:  " << Names(after);

        const std::string served = Repair(world, fault);
        const ProgramRun next = RunCompanion(world.home.Path(), {}, world.fileSizeLimit);
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(next.err, CompanionRefreshedLines);
        EXPECT_NE(next.out.find("Date: " + DayText(0)), std::string::npos) << next.out;
        EXPECT_TRUE(ReadBytes(world.Rates()) == served);
        EXPECT_EQ(TempFolder::ListingOf(world.ratesFolder), world.ExpectedListing());
        EXPECT_TRUE(ReadBytes(world.Settings()) == before.at("config/Pelivar/exval.ini"));
    }

    // Whether condition came true within ten seconds.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    NoProxy noProxy;
    std::optional<LoopbackServer> server;
    std::optional<LoopbackServer> tls;
};

TEST_F(FaultMatrix, EveryFetchFaultThroughTheEngine)
{
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.name);
        ThroughTheEngine(fault);
    }
}

// Ctrl+C or a polite kill while pelivar-rates fetches: it ends as that signal ends a program,
// the stored rates keep their bytes and no temporary file stays.
TEST_F(FaultMatrix, InterruptedFetchLeavesNothingBehind)
{
    struct Case {
        const char* name;
        int signal;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"Ctrl+C during a click's fetch", SIGINT, {}},
        {"terminated during Refresh", SIGTERM, {"--refresh"}},
        {"terminated while the history fetches this year's document", SIGTERM, {"--history"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Arrange(world, {c.name, "trickle", {}, {}});
        fs::create_directories(world.programFolder + "/history");
        server->SetYearAnswer(std::stoi(DayText(0).substr(0, 4)), "trickle");
        const Tree before = Snapshot(world.home.Path());
        const int requests = server->RequestCount();

        RunningCompanion companion(world.home.Path(), c.args);
        ASSERT_TRUE(WaitFor([&] { return server->RequestCount() > requests; })) << "no fetch started";
        companion.Signal(c.signal);
        const std::optional<int> status = companion.Wait(10);
        ASSERT_TRUE(status) << "still running 10 s after the signal";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << "wait status " << *status;
        const Tree after = Snapshot(world.home.Path());
        EXPECT_TRUE(after == before) << "before: " << Names(before) << "\nafter:  " << Names(after);
    }
}

// kill -9 cannot be caught: the temporary file it leaves goes at a later fetch, once it is old
// enough that no running fetch can be writing it.
TEST_F(FaultMatrix, LeftoverOfAKilledFetchGoesAtALaterFetch)
{
    World world;
    Arrange(world, {"killed", "trickle", {}, {}});
    const int requests = server->RequestCount();
    {
        RunningCompanion companion(world.home.Path(), {"--refresh"});
        ASSERT_TRUE(WaitFor([&] { return server->RequestCount() > requests; })) << "no fetch started";
        companion.Signal(SIGKILL);
        ASSERT_TRUE(companion.Wait(10));
    }
    std::string leftover;
    for (const auto& entry : fs::directory_iterator(world.programFolder))
        if (entry.path().filename().string().rfind("exrate.xml.", 0) == 0)
            leftover = entry.path().string();
    ASSERT_NE(leftover, "") << TempFolder::ListingOf(world.programFolder);
    // An hour before the companion's clock (CompanionMoment), whatever the real time is.
    using namespace std::chrono;
    const sys_seconds hourBefore = sys_days{year{2026} / December / 15} + hours(13);
    fs::last_write_time(leftover, file_clock::from_sys(hourBefore));

    server->Reset();
    const ProgramRun next = RunCompanion(world.home.Path(), {});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    // The fetch's one trace beside the document: when it was made, for pacing the next one.
    EXPECT_EQ(TempFolder::ListingOf(world.programFolder), "exrate.xml exval.ini refresh.ini");
}

TEST_F(FaultMatrix, EveryFetchFaultThroughTheCompanion)
{
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.name);
        if (!fault.companion)
            continue;
        ThroughTheCompanion(fault);
    }
}

}  // namespace
}  // namespace pelivar::test
