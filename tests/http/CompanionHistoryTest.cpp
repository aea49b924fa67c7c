// pelivar-rates --history run as a process against the loopback server on the port built into
// the test build's address, with its clock set by libfaketime: what it fetches when, what it
// prints, offline, and a server that is down.

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// Checks the table that pelivar-rates --history prints from the yearly documents, and which of
// those documents it fetches at a given time of day. A test gives the loopback server a body for a
// year or writes the year's file into the history folder itself, runs CompanionAt with a fixed
// clock, then compares output, messages and requested paths. Files stay in the temporary home
// between runs of one test, so a later run starts from what an earlier one stored. This table
// holds the 2026 rows shared by several expectations; its last row has an empty USD cell, hence
// the two tabs in a row.
const std::string Year2026Table =
    "2026-12-14\t5.0950\t4.3870\t1.3440\n"
    "2026-12-11\t5.0940\t4.3900\t1.3450\n"
    "2026-12-10\t5.0930\t\t1.3460\n";

class CompanionHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fakeTime.empty())
            GTEST_SKIP() << "libfaketime is not installed";
        if (!server->Running())
            GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();
        std::filesystem::create_directories(programFolder);
        WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD,HUF\nrefreshtime=13:00:00\n");
    }

    // The companion as it runs at a local time "yyyy-mm-dd hh:mm:ss" (the zone is UTC).
    ProgramRun CompanionAt(const std::string& time, const std::vector<std::string>& args)
    {
        std::vector<std::string> env{"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config", "LC_ALL=C"};
        const std::vector<std::string> clock = FakeTimeEnvironment(time);
        env.insert(env.end(), clock.begin(), clock.end());
        // A run that hangs is ended, so that its test fails at once rather than at CTest's limit.
        return RunProgram("pelivar-rates", args, env, [] { alarm(HangSeconds); });
    }
    static constexpr unsigned HangSeconds = 30;
    std::string HistoryFile(int year) { return programFolder + "/history/nbrfxrates" + std::to_string(year) + ".xml"; }

    NoProxy noProxy;
    const std::string fakeTime = FakeTimeLibrary();
    // Held in an optional so that a test can destroy the server halfway with reset(); in_place
    // builds it directly from the port.
    std::optional<LoopbackServer> server{std::in_place, RatesPort()};
    TempFolder home;
    const std::string programFolder = home.Path() + "/config/Pelivar";
};

// Gives the request log expected for these years, one path and a newline each, in the order asked:
// {2026, 2025} makes two lines with 2026 first. A run that fetches nothing is compared with an
// empty string.
std::string Paths(const std::vector<int>& years)
{
    std::string paths;
    for (const int year : years)
        paths += "/files/xml/years/nbrfxrates" + std::to_string(year) + ".xml\n";
    return paths;
}

TEST_F(CompanionHistory, FetchesWhatIsDueThenPrintsTheTable)
{
    server->SetYearBody(2025, ReadBytes(FixturePath("year-2025.xml")));
    server->SetYearBody(2026, ReadBytes(FixturePath("year-2026.xml")));
    const std::string table = "date\tEUR\tUSD\t100 HUF\n" + Year2026Table +
                              "2025-12-31\t5.0800\t4.3300\t1.3300\n"
                              "2025-12-30\t5.0790\t4.3310\t1.3310\n";
    struct Run {
        const char* name;
        std::string time;
        std::vector<std::string> args;
        std::string fetched;
        std::string out;
        std::string err;
    };
    // The bank's documents here lack the fixing of the 15th, which is out at 13:00 in Bucharest
    // (11:00 UTC).
    const std::string lacking = "pelivar-rates: the bank's fixing of 2026-12-15 is not stored yet\n";
    const Run runs[] = {
        {"nothing stored: both years at once, before the refresh time",
         "2026-12-15 09:00:00",
         {"--history", "400"},
         Paths({2026, 2025}),
         table,
         ""},
        {"before the refresh time nothing is due", "2026-12-15 12:59:00", {"--history", "400"}, "", table, lacking},
        {"the refresh time has come: the current year again",
         "2026-12-15 13:00:01",
         {"--history", "400"},
         Paths({2026}),
         table,
         lacking},
        {"offline",
         "2026-12-15 14:00:00",
         {"--offline", "--history", "400"},
         "",
         table,
         "pelivar-rates: the bank's fixing of 2026-12-15 is not stored yet (run without --offline to fetch them)\n"},
        {"thirty days by default, newest first",
         "2026-12-15 12:00:00",
         {"--history"},
         "",
         "date\tEUR\tUSD\t100 HUF\n" + Year2026Table,
         lacking},
        {"a day from today: one row",
         "2026-12-14 12:00:00",
         {"--history", "1", "--offline"},
         "",
         "date\tEUR\tUSD\t100 HUF\n2026-12-14\t5.0950\t4.3870\t1.3440\n",
         ""},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        server->SetYearBody(2024, "", 404);  // counted like any request, never stored
        const ProgramRun run = CompanionAt(r.time, r.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, r.err);
        EXPECT_EQ(run.out, r.out);
        const std::string paths = server->RequestedPaths();
        EXPECT_EQ(paths, r.fetched);
        server->Reset();
        server->SetYearBody(2025, ReadBytes(FixturePath("year-2025.xml")));
        server->SetYearBody(2026, ReadBytes(FixturePath("year-2026.xml")));
    }
    EXPECT_EQ(TempFolder::ListingOf(programFolder + "/history"), "nbrfxrates2025.xml nbrfxrates2026.xml");
}

// The newest document decides the column order: the daily one lists USD before EUR, so USD leads
// here although exval.ini and the yearly rows begin with EUR. HUF is missing from the daily
// document, so its column comes last and the first row ends in a bare tab.
TEST_F(CompanionHistory, StoredDailyDocumentShowsTodayFirst)
{
    WriteBytes(programFolder + "/exrate.xml",
               RatesDocument("2026-12-15", "<Rate currency=\"USD\">4.3800</Rate><Rate currency=\"EUR\">5.0960</Rate>"));
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(HistoryFile(2026), ReadBytes(FixturePath("year-2026.xml")));

    const ProgramRun run = CompanionAt("2026-12-15 14:00:00", {"--history", "--offline"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "date\tUSD\tEUR\t100 HUF\n"
              "2026-12-15\t4.3800\t5.0960\t\n"
              "2026-12-14\t4.3870\t5.0950\t1.3440\n"
              "2026-12-11\t4.3900\t5.0940\t1.3450\n"
              "2026-12-10\t\t5.0930\t1.3460\n");
}

// The bank gave ISK per 100 on one day and per 1 on the others: each value stays as published,
// in the column of its own multiplier, so no column mixes two units.
TEST_F(CompanionHistory, AMultiplierChangeGetsAColumnOfItsOwn)
{
    // Replaces the settings written by SetUp, so that only EUR and ISK are shown.
    WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,ISK\n");
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(HistoryFile(2026), ReadBytes(FixturePath("year-2026.xml")));

    const ProgramRun run = CompanionAt("2026-12-15 14:00:00", {"--history", "--offline"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // 3.5430 per 100 ISK and 0.0352 per 1 ISK are about the same price, but in one column they
    // would look like a hundredfold fall. Each row fills one of the two ISK columns and leaves the
    // other empty.
    EXPECT_EQ(run.out,
              "date\tEUR\t100 ISK\tISK\n"
              "2026-12-14\t5.0950\t3.5430\t\n"
              "2026-12-11\t5.0940\t\t0.0352\n"
              "2026-12-10\t5.0930\t\t0.0351\n");
}

TEST_F(CompanionHistory, NothingToBeHadExitsWithOne)
{
    // Offline with nothing stored: nothing asked of the server.
    ProgramRun run = CompanionAt("2026-12-15 14:00:00", {"--history", "--offline"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pelivar-rates: no rates stored for the last 30 days\n");
    EXPECT_EQ(server->RequestCount(), 0);

    // The server answers, but with no document for the year.
    run = CompanionAt("2026-12-15 14:00:00", {"--history", "10"});
    // No year body was set in this test, so the request gets a 404. Ten days back from 15 December
    // is still 2026, so only that year is named, and the last line says "to be had" where the
    // offline run says "stored".
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pelivar-rates: the bank's rates of 2026 could not be fetched (HTTP 404); what was stored is shown\n"
              "pelivar-rates: no rates to be had for the last 10 days\n");
    EXPECT_FALSE(Exists(HistoryFile(2026)));
}

TEST_F(CompanionHistory, ServerThatIsDownLeavesWhatWasStored)
{
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(HistoryFile(2026), ReadBytes(FixturePath("year-2026.xml")));
    RecordYearFetched(programFolder + "/refresh.ini", 2026, "2026-12-14");
    server.reset();

    const ProgramRun run = CompanionAt("2026-12-15 14:00:00", {"--history", "400"});
    EXPECT_EQ(run.exitCode, 0) << "what was stored is shown";
    EXPECT_EQ(run.err,
              "pelivar-rates: the bank's rates of 2026, 2025 could not be fetched (could not connect to "
              "127.0.0.1:" +
                  std::to_string(RatesPort()) +
                  ": Connection refused); what was stored is shown\n"
                  "pelivar-rates: the bank's fixings of 2025-11-11 to 2025-12-31 are not stored yet\n"
                  "pelivar-rates: the bank's fixing of 2026-12-15 is not stored yet\n");
    EXPECT_EQ(run.out, "date\tEUR\tUSD\t100 HUF\n" + Year2026Table);
    EXPECT_EQ(TempFolder::ListingOf(programFolder + "/history"), "nbrfxrates2026.xml");
}

// A yearly document whose open would wait for a writer (a FIFO; a stale network mount acts alike)
// is refused at once and named; the other stored days are printed all the same.
TEST_F(CompanionHistory, AYearlyDocumentThatWouldBlockIsNamedAndPassedOver)
{
    WriteBytes(programFolder + "/exrate.xml",
               RatesDocument("2026-12-15", "<Rate currency=\"EUR\">5.0960</Rate><Rate currency=\"USD\">4.3800</Rate>"));
    std::filesystem::create_directories(programFolder + "/history");
    ASSERT_TRUE(MakeFifo(HistoryFile(2026)));
    const std::string named =
        "pelivar-rates: the stored document " + HistoryFile(2026) + " could not be read (not a regular file)";
    struct Run {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    };
    const Run runs[] = {
        {"--history", {"--offline", "--history", "60"}, 0, "date\tEUR\tUSD\n2026-12-15\t5.0960\t4.3800\n"},
        {"--for",
         {"--offline", "--for", "2026-12-16"},
         0,
         "Rates for 2026-12-16: the bank's fixing of 2026-12-15 (applies 2026-12-16 to 2026-12-16)\n"
         "EUR\t5.0960\nUSD\t4.3800\n"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const ProgramRun run = CompanionAt("2026-12-15 14:00:00", r.args);
        EXPECT_EQ(run.exitCode, r.exitCode) << run.err;
        EXPECT_EQ(run.out, r.out);
        EXPECT_EQ(run.err.rfind(named, 0), 0u) << run.err;
    }
    EXPECT_EQ(server->RequestCount(), 0);
}

// A yearly document answers for its own year: a fixing of 2025 inside the document of 2026 is
// passed over, and counted, while the document of 2025 gives the rate.
TEST_F(CompanionHistory, AFixingOfAnotherYearInAYearlyDocumentIsPassedOver)
{
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(HistoryFile(2025), ReadBytes(FixturePath("year-2025.xml")));
    WriteBytes(HistoryFile(2026),
               "<DataSet><Header/><Body>"
               "<Cube date=\"2025-12-31\"><Rate currency=\"EUR\">9.9999</Rate></Cube>"
               "<Cube date=\"2026-01-05\"><Rate currency=\"EUR\">5.0900</Rate></Cube>"
               "</Body></DataSet>");
    const std::string counted = "pelivar-rates: the stored document " + HistoryFile(2026) +
                                " lists 1 fixing dated outside 2026; it is left out\n";
    ProgramRun run = CompanionAt("2026-01-05 09:00:00", {"--offline", "--for", "2026-01-05"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Rates for 2026-01-05: the bank's fixing of 2025-12-31 (applies 2026-01-01 to 2026-01-05)\n"
              "EUR\t5.0800\n100 HUF\t1.3300\nUSD\t4.3300\n");
    EXPECT_EQ(run.err, counted);
    run = CompanionAt("2026-01-06 09:00:00", {"--offline", "--history", "8"});
    EXPECT_EQ(run.out,
              "date\tEUR\t100 HUF\tUSD\n"
              "2026-01-05\t5.0900\t\t\n"
              "2025-12-31\t5.0800\t1.3300\t4.3300\n"
              "2025-12-30\t5.0790\t1.3310\t4.3310\n");
    EXPECT_EQ(run.err.rfind(counted, 0), 0u) << run.err;
}

// The companion's [automatic] record and --history's [history] record, written at the same
// moment into one refresh.ini, both stay: a lost one costs an extra request, or a paced fetch
// too many. Each round starts from an empty program folder.
TEST_F(CompanionHistory, SimultaneousRunsKeepEachOthersPacingRecords)
{
    server->SetYearBody(2026, ReadBytes(FixturePath("year-2026.xml")));
    const std::string refreshIni = programFolder + "/refresh.ini";
    constexpr int Rounds = 60;
    int lost = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::filesystem::remove_all(programFolder + "/history");
        std::filesystem::remove(programFolder + "/exrate.xml");
        std::filesystem::remove(refreshIni);
        ProgramRun daily;
        ProgramRun yearly;
        std::thread first([&] { daily = CompanionAt(CompanionMoment, {}); });
        std::thread second([&] { yearly = CompanionAt(CompanionMoment, {"--history", "5"}); });
        first.join();
        second.join();
        ASSERT_EQ(daily.exitCode, 0) << daily.err;
        ASSERT_EQ(yearly.exitCode, 0) << yearly.err;
        const std::string records = Exists(refreshIni) ? ReadBytes(refreshIni) : "";
        lost += records.find("[automatic]") == std::string::npos || records.find("[history]") == std::string::npos;
    }
    EXPECT_EQ(lost, 0) << "rounds of " << Rounds << " that lost a record";
}

}  // namespace
}  // namespace pelivar::test
