// pelivar-rates run as a process, as a user runs it, against the loopback server on the port
// built into the test build's address. Its clock is set by libfaketime to the fixed day, an
// ordinary banking day, after the bank's fixing; the refresh time is midnight.

#include <filesystem>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// Runs pelivar-rates as a child process in a temporary home and checks when it fetches the daily
// rates document, what it prints, its exit code and the file it leaves behind. A typical test puts
// a document in exrate.xml with Store, tells the loopback server how to answer, calls Companion,
// then compares the output, the request count and Stored. SetUp has to write exval.ini before the
// program starts, since the currencies and the refresh time come from there.
class CompanionFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is then not run, so no test goes on with
        // the real clock or without its server.
        if (FakeTimeLibrary().empty())
            GTEST_SKIP() << "libfaketime is not installed";
        if (!server.Running())
            GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();
        std::filesystem::create_directories(programFolder);
        WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD\nrefreshtime=0:00:00\n");
    }

    ProgramRun Companion(const std::vector<std::string>& args = {})
    {
        // Both variables point into the temporary home, so the program works on the files in
        // programFolder and not on the settings of whoever runs the tests.
        std::vector<std::string> env{"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config"};
        const std::vector<std::string> clock = FakeTimeEnvironment(CompanionMoment);
        env.insert(env.end(), clock.begin(), clock.end());
        return RunProgram("pelivar-rates", args, env);
    }

    std::string Stored() { return ReadBytes(programFolder + "/exrate.xml"); }
    void Store(const std::string& bytes) { WriteBytes(programFolder + "/exrate.xml", bytes); }

    NoProxy noProxy;
    LoopbackServer server{RatesPort()};
    // Has to stay above programFolder, whose initializer calls home.Path(): members are
    // initialized in order of declaration.
    TempFolder home;
    const std::string programFolder = home.Path() + "/config/Pelivar";
};

TEST_F(CompanionFetch, StaleDocumentIsFetchedThenShown)
{
    Store(StoredDocument(DayText(-1)));
    server.SetAnswer("doc?date=" + DayText(0));

    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, CompanionRefreshedLines);
    EXPECT_NE(run.out.find("Exchange rates (RON):"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Date: " + DayText(0)), std::string::npos) << run.out;
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.LastUserAgent(), "pelivar-rates");
    // The test asks the server for the same answer itself and compares whole files. This comes
    // after the request count is checked, as it is a request too.
    EXPECT_EQ(Stored(), server.Fetch("/mode/doc?date=" + DayText(0)));
}

TEST_F(CompanionFetch, CurrentDocumentIsShownWithoutAFetch)
{
    Store(StoredDocument(DayText(0)));
    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Date: " + DayText(0)), std::string::npos) << run.out;
    EXPECT_EQ(server.RequestCount(), 0);
}

// Exit code 1 does not mean empty output: the old rates are still printed, and stderr names their
// date.
TEST_F(CompanionFetch, FailedFetchKeepsTheOldRatesAndExitsWithOne)
{
    const std::string old = StoredDocument(DayText(-1));
    Store(old);
    server.SetAnswer("status?code=500");

    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pelivar-rates: HTTP 500; showing the stored rates of " + DayText(-1) + "\nRefresh error\n");
    EXPECT_NE(run.out.find("Date: " + DayText(-1)), std::string::npos) << run.out;
    EXPECT_TRUE(Stored() == old);
}

struct RefreshCase {
    const char* name;
    std::string answer;
    int exitCode;
    std::string err;
    bool replaced;
};

TEST_F(CompanionFetch, RefreshFetchesWhateverTheDates)
{
    // Only the first answer may replace the stored file. The cut off one breaks in mid-transfer,
    // with 1034 bytes still to come, and the part that did arrive must not reach exrate.xml.
    const RefreshCase cases[] = {
        {"good document", "doc?date=" + DayText(0), 0, "Successfully refreshed!\n", true},
        {"HTML page", "html", 1,
         "pelivar-rates: the answer is not a rates document; showing the stored rates of " + DayText(0) +
             "\nError! Tray again to refresh!\n",
         false},
        {"cut off", "cut", 1,
         "pelivar-rates: a broken answer from 127.0.0.1:" + std::to_string(RatesPort()) +
             ": transfer closed with 1034 bytes remaining to read; showing the stored rates of " + DayText(0) +
             "\nError! Tray again to refresh!\n",
         false},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Even a document dated today is fetched again by hand.
        const std::string old = StoredDocument(DayText(0));
        Store(old);
        // Reset comes before SetAnswer and clears the count of the case before, so that exactly
        // one request is expected in each round.
        server.Reset();
        server.SetAnswer(c.answer);

        const ProgramRun run = Companion({"--refresh"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_NE(run.out.find("Exchange rates (RON):"), std::string::npos) << run.out;
        EXPECT_EQ(server.RequestCount(), 1);
        if (c.replaced)
            EXPECT_TRUE(Stored() == server.Fetch("/mode/" + c.answer));
        else
            EXPECT_TRUE(Stored() == old);
    }
}

// A stored date that cannot be read stops the program before it prints or asks for anything.
TEST_F(CompanionFetch, MalformedStoredDateIsReportedAndNothingFetched)
{
    Store(StoredDocument("02.12.2009"));
    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "'02.12.2009' is not a valid date.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(CompanionFetch, UnknownOptionIsAUsageError)
{
    const ProgramRun run = Companion({"--fetch-harder"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: pelivar-rates"), std::string::npos) << run.err;
    EXPECT_EQ(server.RequestCount(), 0);
}

}  // namespace
}  // namespace pelivar::test
