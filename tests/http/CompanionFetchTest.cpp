// pelivar-rates run as a process, as a user runs it, against the loopback server on the port
// built into the test build's address. Its clock is set by libfaketime to the fixed day, an
// ordinary banking day, after the bank's fixing; the refresh time is midnight.

#include <filesystem>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// Checks when the program asks the bank for rates, which document it asks for, and what remains
// stored and shown afterwards. A test puts a document of a chosen date in the program folder with
// Store, tells the server what to answer, and runs the program through Companion at a faked time.
// It then looks at the exit code, both output streams, the server's record of requests and the
// stored bytes. The folder lasts for the whole test, so consecutive runs see what earlier ones
// left behind.
class CompanionFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whether a stored document is stale depends on the clock, so without libfaketime the
        // dates below would mean nothing.
        if (FakeTimeLibrary().empty())
            GTEST_SKIP() << "libfaketime is not installed";
        if (!server.Running())
            GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();
        std::filesystem::create_directories(programFolder);
        // With a refresh time of midnight no run falls before it, so the date of the stored
        // document decides whether a fetch is due.
        WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD\nrefreshtime=0:00:00\n");
    }

    // With no arguments this is the plain daily run at the fixed moment; tests about other days
    // pass their own UTC time.
    ProgramRun Companion(const std::vector<std::string>& args = {}, const std::string& moment = CompanionMoment)
    {
        std::vector<std::string> env{"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config"};
        const std::vector<std::string> clock = FakeTimeEnvironment(moment);
        env.insert(env.end(), clock.begin(), clock.end());
        return RunProgram("pelivar-rates", args, env);
    }

    std::string Stored() { return ReadBytes(programFolder + "/exrate.xml"); }
    // Replaces the stored daily document, so a test can set its starting point again between runs.
    void Store(const std::string& bytes) { WriteBytes(programFolder + "/exrate.xml", bytes); }

    NoProxy noProxy;
    LoopbackServer server{RatesPort()};
    TempFolder home;
    // Must stay declared after home, whose path it is built from.
    const std::string programFolder = home.Path() + "/config/Pelivar";
};

// The plain run with an old document: one request, the new rates on standard output and the report
// on standard error.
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
    // The server supplies the expected bytes through its mode path. This comes after the request
    // checks, so the extra fetch cannot disturb them, and it shows that the document is stored
    // byte for byte.
    EXPECT_EQ(Stored(), server.Fetch("/mode/doc?date=" + DayText(0)));
}

// The counterpart of the stale case: a document dated today makes the plain run silent and sends
// nothing to the server.
TEST_F(CompanionFetch, CurrentDocumentIsShownWithoutAFetch)
{
    Store(StoredDocument(DayText(0)));
    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Date: " + DayText(0)), std::string::npos) << run.out;
    EXPECT_EQ(server.RequestCount(), 0);
}

// A failure shows in the exit code and on standard error, while the old rates are still printed
// and the stored file is unchanged.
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

// The answer is used twice: as the server's setting and, where replaced is true, as the mode path
// that yields the expected stored bytes.
struct RefreshCase {
    const char* name;
    std::string answer;
    int exitCode;
    std::string err;
    bool replaced;
};

TEST_F(CompanionFetch, RefreshFetchesWhateverTheDates)
{
    // Both bad answers must leave the stored document in place: one arrives whole but is no rates
    // document, the other breaks off. The 1034 bytes in the message are what was still to come, so
    // they change with the length of the server's cut answer.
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
        // The cases share one folder, and the good document overwrites the stored one, so every
        // case stores its own starting copy.
        Store(old);
        // Reset comes before SetAnswer and clears the request count, so that each case can expect
        // exactly one request.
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

// The stored date is written day first with dots, not as yyyy-mm-dd. The program cannot tell how
// old such a document is, so it prints no rates and does not fetch a replacement.
TEST_F(CompanionFetch, MalformedStoredDateIsReportedAndNothingFetched)
{
    Store(StoredDocument("02.12.2009"));
    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "'02.12.2009' is not a valid date.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(server.RequestCount(), 0);
}

// Exit code 2 sets a wrong command line apart from a failed fetch, which gives 1, and nothing is
// requested.
TEST_F(CompanionFetch, UnknownOptionIsAUsageError)
{
    const ProgramRun run = Companion({"--fetch-harder"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: pelivar-rates"), std::string::npos) << run.err;
    EXPECT_EQ(server.RequestCount(), 0);
}

// The bank is late with today's fixing (the companion runs at 16:00 and 16:11 Bucharest time):
// the second run asks with the first one's validators, and the 304 leaves the stored copy be.
TEST_F(CompanionFetch, TheValidatorsOfOneRunMakeTheNextOneConditional)
{
    Store(StoredDocument(DayText(-1)));
    // The server's document is as old as the stored one, so even after a successful fetch the
    // program still lacks today's fixing and has reason to ask again.
    server.SetAnswer("doc?date=" + DayText(-1));
    const ProgramRun first = Companion();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // Nothing was fetched before this run, so there are no validators to send yet.
    EXPECT_EQ(server.LastConditions(), "");
    const std::string stored = Stored();

    // Eleven minutes after the first run, in the same folder, where the first run's validators
    // were kept.
    const ProgramRun second = Companion({}, "2026-12-15 14:11:00");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_NE(server.LastConditions().find("If-None-Match: "), std::string::npos);
    EXPECT_TRUE(Stored() == stored);
    EXPECT_NE(second.out.find("Date: " + DayText(-1)), std::string::npos) << second.out;

    // --refresh asks for the whole document all the same.
    EXPECT_EQ(Companion({"--refresh"}, "2026-12-15 14:12:00").exitCode, 0);
    EXPECT_EQ(server.LastConditions(), "");
}

// Back after a week away: one request of the ten-day document gives the pop-up's rates and the
// days missed, for the table and the invoice rate alike.
TEST_F(CompanionFetch, DaysAwayAreFetchedInOneTenDayRequest)
{
    // The stored document is nine days behind the faked clock, more than the daily document with
    // its single fixing could make up for.
    Store(StoredDocument("2026-09-01"));
    server.SetAnswer("doc?date=2026-09-10");
    const ProgramRun run = Companion({}, "2026-09-10 12:00:00");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates10days.xml\n");
    EXPECT_NE(run.out.find("Date: 2026-09-10"), std::string::npos) << run.out;

    // Offline, so the rows can only come from what the single request above stored.
    const ProgramRun history = Companion({"--history", "10", "--offline"}, "2026-09-10 12:00:00");
    EXPECT_EQ(history.exitCode, 0) << history.err;
    // Ten days back from the 10th reach the 1st; the 5th and 6th are a weekend, which leaves eight
    // rows. The newline and tab around the day match a table row and not a date elsewhere in the
    // text.
    for (const char* day : {"2026-09-10", "2026-09-09", "2026-09-08", "2026-09-07", "2026-09-04", "2026-09-03",
                            "2026-09-02", "2026-09-01"})
        EXPECT_NE(history.out.find(std::string("\n") + day + "\t"), std::string::npos) << day << "\n" << history.out;
    // The rate for the 8th is the fixing of the banking day before, the 7th, one of the days
    // missed.
    const ProgramRun invoice = Companion({"--for", "2026-09-08", "--offline"}, "2026-09-10 12:00:00");
    EXPECT_EQ(invoice.exitCode, 0) << invoice.err;
    EXPECT_NE(invoice.out.find("2026-09-07"), std::string::npos) << invoice.out;

    // The next banking day: the daily document, as every day.
    server.Reset();
    server.SetAnswer("doc?date=2026-09-11");
    EXPECT_EQ(Companion({}, "2026-09-11 12:00:00").exitCode, 0);
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates.xml\n");
}

// The url key sends every fetch to the address it names: the daily, the ten-day and the
// yearly documents; an address that is neither https nor on this computer is refused aloud.
TEST_F(CompanionFetch, TheUrlKeyNamesTheBankForAllThreeDocuments)
{
    // A second server on a port of its own, so that requests to the configured address and to the
    // built-in one are counted apart.
    LoopbackServer mirror;
    ASSERT_TRUE(mirror.Running());
    // The key names the daily document only; the addresses of the ten-day and yearly ones have to
    // be derived from it.
    WriteBytes(programFolder + "/exval.ini",
               "[options]\ncurrency=EUR,USD\nrefreshtime=0:00:00\nurl=" + mirror.Url("/nbrfxrates.xml") + "\n");
    Store(StoredDocument("2026-09-01"));
    mirror.SetAnswer("doc?date=2026-09-10");
    mirror.SetYearBody(2026, RatesDocument("2026-09-10", "<Rate currency=\"EUR\">4.9771</Rate>"));
    EXPECT_EQ(Companion({}, "2026-09-10 12:00:00").exitCode, 0);
    // Without --offline this run needs the yearly document, the second of the three paths.
    EXPECT_EQ(Companion({"--history", "5"}, "2026-09-10 12:00:00").exitCode, 0);
    mirror.SetAnswer("doc?date=2026-09-11");
    EXPECT_EQ(Companion({}, "2026-09-11 12:00:00").exitCode, 0);
    // The order shows which run asked for what: nine days behind, the history table, then the next
    // banking day.
    EXPECT_EQ(mirror.RequestedPaths(), "/nbrfxrates10days.xml\n/files/xml/years/nbrfxrates2026.xml\n/nbrfxrates.xml\n");
    EXPECT_EQ(server.RequestCount(), 0);

    // Plain http to another host is the refused kind; the mirror above is plain http too, but on
    // this computer.
    const std::string refused = "http://example.org/nbrfxrates.xml";
    WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD\nrefreshtime=0:00:00\nurl=" + refused + "\n");
    // An old document makes a fetch due, so the run has to settle on an address.
    Store(StoredDocument(DayText(-1)));
    const ProgramRun run = Companion();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "pelivar-rates: the url setting is not used, as its address is neither https nor on this "
              "computer: " +
                  refused + "; the rates come from 127.0.0.1:" + std::to_string(RatesPort()) + "\n");
    // After the refusal the built-in address is used, and the exit code stays 0 because the rates
    // were still obtained.
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates.xml\n");
}

}  // namespace
}  // namespace pelivar::test
