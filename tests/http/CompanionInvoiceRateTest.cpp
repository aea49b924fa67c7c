// pelivar-rates --for DATE run as a process against the loopback server, with its clock set by
// libfaketime (the zone is UTC; the bank's day is Bucharest's, two hours on in winter): which
// fixing it names for a day, what it fetches, and what it says when it cannot know yet.

#include <filesystem>
#include <optional>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// One day's fixing, kept as text rather than numbers so that the digits reach the document
// unchanged and the expected output can be compared character by character, trailing zeros
// included.
struct Fixing {
    const char* date;
    const char* eur;
    const char* usd;
    const char* huf;  // per 100
};

// Writes one Cube per fixing in the order given and does not sort, so callers must list the newest
// first. GBP is the same in each Cube and is not among the currencies in exval.ini, so a GBP row
// in the output would fail the exact comparisons below.
std::string YearDocument(const std::vector<Fixing>& fixings)
{
    std::string body;
    for (const Fixing& f : fixings) {
        // HUF carries multiplier 100, which is why 1.3420 here is expected back as the row "100
        // HUF\t1.3420".
        body += std::string("<Cube date=\"") + f.date + "\"><Rate currency=\"EUR\">" + f.eur +
                "</Rate><Rate currency=\"GBP\">5.8000</Rate><Rate currency=\"USD\">" + f.usd +
                "</Rate><Rate currency=\"HUF\" multiplier=\"100\">" + f.huf + "</Rate></Cube>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header><Publisher>National Bank of Romania</Publisher>"
           "<MessageType>DR</MessageType></Header><Body><Subject>Reference rates</Subject>"
           "<OrigCurrency>RON</OrigCurrency>\n" +
           body + "</Body></DataSet>\n";
}

// Newest first, as the bank lists them. Easter 2026: Good Friday 10 April to Easter Monday 13
// April. The bank skipped Wednesday 9 December here, a day the calendar calls a banking day.
const std::string Year2026 = YearDocument({
    {"2026-12-14", "5.0950", "4.3870", "1.3440"},
    {"2026-12-11", "5.0940", "4.3900", "1.3450"},
    {"2026-12-10", "5.0930", "4.3910", "1.3460"},
    {"2026-12-08", "5.0920", "4.3920", "1.3470"},
    {"2026-04-15", "5.0980", "4.3750", "1.3400"},
    {"2026-04-14", "5.0970", "4.3780", "1.3410"},
    {"2026-04-09", "5.0960", "4.3800", "1.3420"},
    {"2026-04-08", "5.0955", "4.3810", "1.3425"},
    {"2026-01-05", "5.0850", "4.3300", "1.3310"},
});
// Needed for the first days of 2026: the earliest fixing in Year2026 is that of 5 January, and a
// fixing applies only from the day after it, so 1 January has to take 31 December 2025 from this
// document.
const std::string Year2025 = YearDocument({
    {"2025-12-31", "5.0800", "4.3300", "1.3300"},
    {"2025-12-30", "5.0790", "4.3310", "1.3310"},
});

// Gives each test its own home folder and loopback server, and runs the real program against them.
// Within one test the folder stays, so what one run stores is there for the next.
class CompanionInvoiceRate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the library the program would run at the real time and "today" could not be
        // compared with fixed dates, so the test is skipped rather than failed.
        if (fakeTime.empty())
            GTEST_SKIP() << "libfaketime is not installed";
        if (!server->Running())
            GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();
        std::filesystem::create_directories(programFolder);
        // These currencies choose which rows appear, not their order: the rows follow the order of
        // the document read, as TomorrowOnceTodaysFixingIsStored shows with USD first.
        WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD,HUF\nrefreshtime=13:00:00\n");
        server->SetYearBody(2025, Year2025);
        server->SetYearBody(2026, Year2026);
    }

    // The companion as it runs at a UTC time "yyyy-mm-dd hh:mm:ss".
    ProgramRun CompanionAt(const std::string& time, const std::vector<std::string>& args,
                           const std::string& locale = "C")
    {
        // Both variables point into the temporary home, and XDG_CONFIG_HOME must stay in step with
        // programFolder, or the program would not find the exval.ini and history the tests write.
        // LC_ALL chooses the language of the messages.
        std::vector<std::string> env{"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config",
                                     "LC_ALL=" + locale};
        const std::vector<std::string> clock = FakeTimeEnvironment(time);
        env.insert(env.end(), clock.begin(), clock.end());
        return RunProgram("pelivar-rates", args, env);
    }

    NoProxy noProxy;
    const std::string fakeTime = FakeTimeLibrary();
    // Optional so that a test can destroy it in mid-course and leave nobody answering on the port.
    std::optional<LoopbackServer> server{std::in_place, RatesPort()};
    TempFolder home;
    // Initialised from home, so it must stay declared after it: members are built in the order of
    // declaration.
    const std::string programFolder = home.Path() + "/config/Pelivar";
};

// Ends in a newline because RequestedPaths lists one path to a line. The result can thus be
// compared with the whole list, which also proves that nothing else was requested.
std::string YearPath(int year)
{
    return "/files/xml/years/nbrfxrates" + std::to_string(year) + ".xml\n";
}

// Tuesday 15 December 2026: 08:00 UTC is 10:00 in Bucharest, before the bank publishes;
// 12:00 UTC is 14:00, after.
const std::string Morning = "2026-12-15 08:00:00";
const std::string Afternoon = "2026-12-15 12:00:00";

// The rate for a day is the latest fixing before it, never the day's own: 14 April 2026 has a
// fixing of 5.0970, but the answer for that day is 5.0960, from 9 April, and 5.0970 is first used
// on the 15th.
TEST_F(CompanionInvoiceRate, NamesTheFixingThatAppliesToTheDay)
{
    struct Run {
        const char* name;
        std::string time;
        std::vector<std::string> args;
        // The complete list of requests the run may make; empty means the stored documents must be
        // enough.
        std::string fetched;
        int exitCode;
        std::string out;
        std::string err;
    };
    // The order matters, since the runs share one home. The first fetches and stores 2026, and
    // later rows expect no request because of it; 1 January then fetches 2025 alone. For 10
    // December the stored fixing of the 10th shows that the bank skipped the 9th, so the fixing of
    // the 8th is accepted and its range stretches to the 10th.
    const Run runs[] = {
        {"the Tuesday after Easter Monday, the year fetched first",
         Morning,
         {"--for", "2026-04-14"},
         YearPath(2026),
         0,
         "Rates for 2026-04-14: the bank's fixing of 2026-04-09 (applies 2026-04-10 to 2026-04-14)\n"
         "EUR\t5.0960\nUSD\t4.3800\n100 HUF\t1.3420\n",
         ""},
        {"Good Friday, offline",
         Morning,
         {"--offline", "--for", "2026-04-10"},
         "",
         0,
         "Rates for 2026-04-10: the bank's fixing of 2026-04-09 (applies 2026-04-10 to 2026-04-14)\n"
         "EUR\t5.0960\nUSD\t4.3800\n100 HUF\t1.3420\n",
         ""},
        {"for pasting",
         Morning,
         {"--for", "2026-04-10", "--decimal-comma"},
         "",
         0,
         "Rates for 2026-04-10: the bank's fixing of 2026-04-09 (applies 2026-04-10 to 2026-04-14)\n"
         "EUR\t5,0960\nUSD\t4,3800\n100 HUF\t1,3420\n",
         ""},
        {"an ordinary Wednesday",
         Morning,
         {"--for", "2026-04-15"},
         "",
         0,
         "Rates for 2026-04-15: the bank's fixing of 2026-04-14 (applies 2026-04-15 to 2026-04-15)\n"
         "EUR\t5.0970\nUSD\t4.3780\n100 HUF\t1.3410\n",
         ""},
        {"1 January: the year before fetched",
         Morning,
         {"--for", "2026-01-01"},
         YearPath(2025),
         0,
         "Rates for 2026-01-01: the bank's fixing of 2025-12-31 (applies 2026-01-01 to 2026-01-05)\n"
         "EUR\t5.0800\nUSD\t4.3300\n100 HUF\t1.3300\n",
         ""},
        {"a Monday takes Friday's",
         Morning,
         {"--for", "2026-12-14"},
         "",
         0,
         "Rates for 2026-12-14: the bank's fixing of 2026-12-11 (applies 2026-12-12 to 2026-12-14)\n"
         "EUR\t5.0940\nUSD\t4.3900\n100 HUF\t1.3450\n",
         ""},
        {"a day the bank skipped",
         Morning,
         {"--for", "2026-12-10"},
         "",
         0,
         "Rates for 2026-12-10: the bank's fixing of 2026-12-08 (applies 2026-12-09 to 2026-12-10)\n"
         "EUR\t5.0920\nUSD\t4.3920\n100 HUF\t1.3470\n",
         ""},
        {"today before 13:00",
         Morning,
         {"--for", "today"},
         "",
         0,
         "Rates for 2026-12-15: the bank's fixing of 2026-12-14 (applies 2026-12-15 to 2026-12-15)\n"
         "EUR\t5.0950\nUSD\t4.3870\n100 HUF\t1.3440\n",
         ""},
        {"tomorrow before 13:00",
         Morning,
         {"--for", "tomorrow"},
         "",
         1,
         "",
         "pelivar-rates: the rate for 2026-12-16 is not known yet: the bank's fixing of 2026-12-15 is "
         "published on 2026-12-15 after 13:00\n"},
        {"beyond the next banking day",
         Morning,
         {"--for", "2026-12-18"},
         "",
         1,
         "",
         "pelivar-rates: the rate for 2026-12-18 is not known yet: the bank's fixing of 2026-12-17 is "
         "published on 2026-12-17 after 13:00\n"},
        {"before the first stored fixing",
         Morning,
         {"--offline", "--for", "2005-01-03"},
         "",
         1,
         "",
         "pelivar-rates: no stored fixing before 2005-01-03 (the bank's yearly documents begin in "
         "2005)\n"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const ProgramRun run = CompanionAt(r.time, r.args);
        EXPECT_EQ(run.exitCode, r.exitCode) << run.err;
        // Compared on success too, where it must be empty: an answer may not come with a warning.
        EXPECT_EQ(run.err, r.err);
        EXPECT_EQ(run.out, r.out);
        EXPECT_EQ(server->RequestedPaths(), r.fetched);
        // Starts the request list afresh, so that r.fetched speaks of one run only. The year
        // documents are handed over again afterwards, while the files the program stored stay in
        // place.
        server->Reset();
        server->SetYearBody(2025, Year2025);
        server->SetYearBody(2026, Year2026);
    }
}

// What a person reads on standard error writes its dates as the language does; English as it
// always was.
TEST_F(CompanionInvoiceRate, TheSentencesForAPersonWriteTheLanguagesDates)
{
    // The yearly document is put straight into the store, because all the runs here are offline
    // and could not fetch it.
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(programFolder + "/history/nbrfxrates2026.xml", Year2026);
    struct Case {
        std::vector<std::string> args;
        const char* english;
        const char* romanian;
    };
    // The Romanian letters are written as UTF-8 bytes. A hex escape takes in every hex digit that
    // follows it, so each one here is followed by a letter beyond f or a space; before a letter
    // such as a or c the literal would have to be split.
    const Case cases[] = {
        {{"--offline", "--for", "tomorrow"},
         "pelivar-rates: the rate for 2026-12-16 is not known here: the bank's fixing of 2026-12-15 is not stored "
         "yet (run without --offline to fetch it)\n",
         "pelivar-rates: cursul pentru 16.12.2026 nu este cunoscut aici: cursul BNR din 15.12.2026 nu este "
         "\xc3\xaenc\xc4\x83 stocat (rula\xc8\x9bi f\xc4\x83r\xc4\x83 --offline pentru a-l desc\xc4\x83rca)\n"},
        {{"--offline", "--for", "2005-01-03"},
         "pelivar-rates: no stored fixing before 2005-01-03 (the bank's yearly documents begin in 2005)\n",
         "pelivar-rates: niciun curs BNR stocat \xc3\xaenainte de 03.01.2005 (documentele anuale ale BNR "
         "\xc3\xaencep \xc3\xaen 2005)\n"},
        {{"--offline", "--history", "3"},
         "pelivar-rates: the bank's fixing of 2026-12-15 is not stored yet (run without --offline to fetch them)\n",
         "pelivar-rates: cursul BNR din 15.12.2026 nu este \xc3\xaenc\xc4\x83 stocat (rula\xc8\x9bi "
         "f\xc4\x83r\xc4\x83 --offline pentru a le desc\xc4\x83rca)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // 14:00 UTC is 16:00 in Bucharest, after publication, so the fixing of the 15th is
        // reported as not stored rather than as not published.
        const ProgramRun english = CompanionAt("2026-12-15 14:00:00", c.args, "en_US.UTF-8");
        EXPECT_EQ(english.err, c.english);
        const ProgramRun romanian = CompanionAt("2026-12-15 14:00:00", c.args, "ro_RO.UTF-8");
        EXPECT_EQ(romanian.err, c.romanian);
        // What scripts read is the same in both.
        EXPECT_EQ(romanian.out, english.out);
        // Only equality between the languages is checked here, not which exit code it is.
        EXPECT_EQ(romanian.exitCode, english.exitCode);
    }
}

// Two stored files work together: the yearly document ends at 14 December, and the daily one adds
// the 15th, which is what tomorrow, the 16th, needs.
TEST_F(CompanionInvoiceRate, TomorrowOnceTodaysFixingIsStored)
{
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(programFolder + "/history/nbrfxrates2026.xml", Year2026);
    ProgramRun run = CompanionAt(Afternoon, {"--offline", "--for", "tomorrow"});
    EXPECT_EQ(run.exitCode, 1) << "published, but not stored yet";
    EXPECT_EQ(run.err,
              "pelivar-rates: the rate for 2026-12-16 is not known here: the bank's fixing of 2026-12-15 "
              "is not stored yet (run without --offline to fetch it)\n");

    // The daily document the tray program fetched.
    WriteBytes(programFolder + "/exrate.xml",
               RatesDocument("2026-12-15",
                             "<Rate currency=\"USD\">4.3800</Rate><Rate currency=\"EUR\">5.0960</Rate>"
                             "<Rate currency=\"HUF\" multiplier=\"100\">1.3420</Rate>"));
    // The same command as before now succeeds, with only exrate.xml added. USD comes before EUR
    // because the daily document lists it so.
    run = CompanionAt(Afternoon, {"--offline", "--for", "tomorrow"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Rates for 2026-12-16: the bank's fixing of 2026-12-15 (applies 2026-12-16 to 2026-12-16)\n"
              "USD\t4.3800\nEUR\t5.0960\n100 HUF\t1.3420\n");
    // The newer daily fixing must not displace the right one: today, the 15th, still takes the
    // fixing of the 14th from the yearly document.
    run = CompanionAt(Afternoon, {"--offline", "--for", "today"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Only the first line is compared, which already names the fixing and its range.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "Rates for 2026-12-15: the bank's fixing of 2026-12-14 (applies 2026-12-15 to 2026-12-15)");
    EXPECT_EQ(server->RequestCount(), 0);
}

TEST_F(CompanionInvoiceRate, StaleStoreAndFailedFetchesSaySo)
{
    // Stored only up to Tuesday 8 December; the bank does not answer. After the refresh time the
    // current year is due.
    const std::string late = "2026-12-15 14:00:00";
    std::filesystem::create_directories(programFolder + "/history");
    WriteBytes(
        programFolder + "/history/nbrfxrates2026.xml",
        YearDocument({{"2026-12-08", "5.0920", "4.3920", "1.3470"}, {"2026-12-07", "5.0910", "4.3930", "1.3480"}}));
    // Notes 2026 as fetched on the strength of 8 December, so the store looks like one left by an
    // earlier fetch and the year falls due again by the clock.
    RecordYearFetched(programFolder + "/refresh.ini", 2026, "2026-12-08");
    // Destroys the server so that the fetch fails. Nothing after this line may use it, not even to
    // count requests.
    server.reset();
    // The 14th needs the fixing of Friday the 11th. Two messages are expected in order: first that
    // the fetch failed, then that the stored fixings do not reach far enough. The old rate of the
    // 8th must not be given instead.
    ProgramRun run = CompanionAt(late, {"--for", "2026-12-14"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pelivar-rates: the bank's rates of 2026 could not be fetched; what was stored is used\n"
              "pelivar-rates: the rate for 2026-12-14 is not known here: the bank's fixing of 2026-12-11 "
              "is not stored yet\n");
    // The 8th is the banking day just before the 9th, so the stale store can still answer. The
    // range ends on the 9th, where the first test has the 10th for the same fixing: no later
    // fixing is stored here to show that the bank skipped the 9th.
    run = CompanionAt(Afternoon, {"--for", "2026-12-09", "--offline"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Rates for 2026-12-09: the bank's fixing of 2026-12-08 (applies 2026-12-09 to 2026-12-09)\n"
              "EUR\t5.0920\nUSD\t4.3920\n100 HUF\t1.3470\n");
    // With nothing stored after the 8th, the program cannot tell a skipped day from one it lacks,
    // so it goes by the calendar and names the 10th as missing.
    run = CompanionAt(Afternoon, {"--offline", "--for", "2026-12-11"});
    EXPECT_EQ(run.err,
              "pelivar-rates: the rate for 2026-12-11 is not known here: the bank's fixing of 2026-12-10 "
              "is not stored yet (run without --offline to fetch it)\n");
}

// The document of 2026 stored on Monday 28 December after that day's fixing, as the tray program
// kept it; the bank fixed on 29, 30 and 31 December, and on 4 and 5 January 2027.
TEST_F(CompanionInvoiceRate, AYearStoredBeforeItsEndIsFetchedAgainAndNeverCoversTheDaysItLacks)
{
    // The last two digits of each rate repeat the day of the month, 5.1031 for the 31st, so a
    // wrong fixing shows at once in a failure.
    const std::string december = YearDocument({
        {"2026-12-31", "5.1031", "4.4031", "1.3531"},
        {"2026-12-30", "5.1030", "4.4030", "1.3530"},
        {"2026-12-29", "5.1029", "4.4029", "1.3529"},
        {"2026-12-28", "5.1028", "4.4028", "1.3528"},
        {"2026-12-24", "5.1024", "4.4024", "1.3524"},
    });
    const std::string january = YearDocument({
        {"2027-01-05", "5.1105", "4.4105", "1.3605"},
        {"2027-01-04", "5.1104", "4.4104", "1.3604"},
    });
    std::filesystem::create_directories(programFolder + "/history");
    // Joins the header, up to the first Cube, to everything from the Cube of 28 December on, which
    // drops the 31st, 30th and 29th. This works only while the fixings are listed newest first.
    WriteBytes(programFolder + "/history/nbrfxrates2026.xml",
               december.substr(0, december.find("<Cube")) + december.substr(december.find("<Cube date=\"2026-12-28")));
    RecordYearFetched(programFolder + "/refresh.ini", 2026, "2026-12-28");
    WriteBytes(programFolder + "/history/nbrfxrates2027.xml", january);
    RecordYearFetched(programFolder + "/refresh.ini", 2027, "2027-01-05");
    // The server has the whole year, unlike the store, so a fetch can close the gap.
    server->SetYearBody(2026, december);
    server->SetYearBody(2027, january);
    // Tuesday 5 January 2027, 16:00 in Bucharest.
    const std::string fifth = "2027-01-05 14:00:00";

    // Monday 4 January needs the fixing of 31 December. The store has 28 December and then 4
    // January, and the gap at the turn of the year must be reported, not bridged with the rate of
    // the 28th.
    ProgramRun run = CompanionAt(fifth, {"--offline", "--for", "2027-01-04"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pelivar-rates: the rate for 2027-01-04 is not known here: the bank's fixing of 2026-12-31 "
              "is not stored yet (run without --offline to fetch it)\n");
    // A history with a gap still succeeds, unlike a single day that cannot be answered: exit code
    // 0, with the missing days named on standard error.
    run = CompanionAt(fifth, {"--offline", "--history", "14"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "pelivar-rates: the bank's fixings of 2026-12-29 to 2026-12-31 are not stored yet (run without "
              "--offline to fetch them)\n");
    EXPECT_EQ(server->RequestCount(), 0);

    // Without --offline the gap is filled. Only 2026 is requested, since 2027 is recorded as
    // fetched with the fixing of 5 January, the latest at this hour.
    run = CompanionAt(fifth, {"--for", "2027-01-04"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Rates for 2027-01-04: the bank's fixing of 2026-12-31 (applies 2027-01-01 to 2027-01-04)\n"
              "EUR\t5.1031\nUSD\t4.4031\n100 HUF\t1.3531\n");
    EXPECT_EQ(server->RequestedPaths(), YearPath(2026)) << "the year before, once";
    // Seventy days back from 2 March reaches into December 2026, so a gap left there would be
    // named first. The missing days begin on 8 January because the 6th and 7th are public holidays
    // in Romania.
    run = CompanionAt("2027-03-02 12:00:00", {"--offline", "--history", "70"});
    EXPECT_EQ(run.err,
              "pelivar-rates: the bank's fixings of 2027-01-08 to 2027-03-02 are not stored yet (run without "
              "--offline to fetch them)\n")
        << "the year before is whole now";
    // A row from the days that were cut out shows that the fetched document was stored and is read
    // offline.
    EXPECT_NE(run.out.find("2026-12-30\t5.1030"), std::string::npos) << run.out;
}

// What scripts read (--for's answer, --history's table) is the same in every language; the
// answer with --decimal-comma is for a person and speaks the user's language.
TEST_F(CompanionInvoiceRate, ScriptsReadTheSameAnswerInEveryLanguage)
{
    // Runs without --offline on purpose: it fetches and stores 2026, which the offline runs below
    // read.
    const ProgramRun english = CompanionAt(Morning, {"--for", "2026-04-14"});
    ASSERT_EQ(english.exitCode, 0) << english.err;
    // From 15 December, 300 days reach back to February, so the document of 2026 is enough and
    // 2025 is not needed.
    const ProgramRun table = CompanionAt(Morning, {"--offline", "--history", "300"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // table begins with its header line.
    ASSERT_EQ(table.out.rfind("date\tEUR\tUSD\t100 HUF\n", 0), 0u) << table.out;
    for (const char* locale : {"ro_RO.UTF-8", "en_US.UTF-8"}) {
        ProgramRun run = CompanionAt(Morning, {"--offline", "--for", "2026-04-14"}, locale);
        EXPECT_EQ(run.exitCode, 0) << locale << run.err;
        EXPECT_EQ(run.out, english.out) << locale;
        run = CompanionAt(Morning, {"--offline", "--history", "300"}, locale);
        EXPECT_EQ(run.out, table.out) << locale;
    }
    // The words and the decimal comma are Romanian, but the dates in this answer stay yyyy-mm-dd,
    // unlike those in the message on standard error below.
    const ProgramRun comma =
        CompanionAt(Morning, {"--offline", "--for", "2026-04-14", "--decimal-comma"}, "ro_RO.UTF-8");
    EXPECT_EQ(comma.out,
              "Cursuri pentru 2026-04-14: cursul BNR din 2026-04-09 (se aplică de la 2026-04-10 până la 2026-04-14)\n"
              "EUR\t5,0960\nUSD\t4,3800\n100 HUF\t1,3420\n");
    const ProgramRun late = CompanionAt(Morning, {"--offline", "--for", "2026-12-16"}, "ro_RO.UTF-8");
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_EQ(late.err,
              "pelivar-rates: cursul pentru 16.12.2026 nu este încă cunoscut: cursul BNR din 15.12.2026 "
              "se publică pe 15.12.2026 după ora 13:00\n");
}

// A wrong command line ends with exit code 2, apart from the 1 of a rate that is not known, so
// scripts can tell the two apart.
TEST_F(CompanionInvoiceRate, DatesItCannotTake)
{
    const char* const dateError =
        "pelivar-rates: DATE must be a real date written yyyy-mm-dd, or today or "
        "tomorrow\nusage: pelivar-rates";
    struct Case {
        std::vector<std::string> args;
        // Only the beginning is compared, so the rest of the usage text can change without
        // touching this test.
        std::string errStart;
    };
    // What follows --for is taken as its DATE even when it looks like an option, so "--for
    // --offline" gets the date message, while "--for" with nothing after it gets the usage alone.
    // 2026-02-30 is well formed but no real day; 2026-4-14 lacks the leading zero.
    const Case cases[] = {
        {{"--for", "2026-02-30"}, dateError},
        {{"--for", "2026-4-14"}, dateError},
        {{"--for", "14.04.2026"}, dateError},
        {{"--for", "yesterday"}, dateError},
        {{"--for", ""}, dateError},
        {{"--for", "--offline"}, dateError},
        {{"--for"}, "usage: pelivar-rates"},
        {{"--for", "today", "--for", "today"}, "usage: pelivar-rates"},
        {{"--history", "--for", "today"}, "usage: pelivar-rates"},
        {{"--decimal-comma"}, "pelivar-rates: --decimal-comma goes with --for\nusage:"},
        {{"--history", "--decimal-comma"}, "pelivar-rates: --decimal-comma goes with --for\nusage:"},
    };
    for (const Case& c : cases) {
        // Some cases have a single argument, so the second is read only when it exists.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
        const ProgramRun run = CompanionAt(Morning, c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
    }
    // The server was up and none of these runs was offline, so the count shows that arguments are
    // refused before anything is fetched.
    EXPECT_EQ(server->RequestCount(), 0);
}

}  // namespace
}  // namespace pelivar::test
