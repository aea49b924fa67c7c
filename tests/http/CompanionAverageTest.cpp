// pelivar-rates --average run as a process against the loopback server, its clock set by
// libfaketime: the bank's method on a year and its months, the period so far, and what it says
// when it cannot give an average.

#include <filesystem>
#include <optional>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// Feeds the program fixings whose averages can be worked out by hand and checks its answers to the
// last digit. Cube and Document build the bank's XML from rates given as text, and SetUp stores
// the 2026 document in the program folder while 2025 is to be had from the server alone.
// CompanionAt runs the program at a chosen time, and each test compares exit code, output and
// errors. Runs within one test share folder and server, so a document fetched by an early run is
// there for later offline ones.
std::string Document(const std::string& cubes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header><Publisher>National Bank of Romania</Publisher>"
           "<MessageType>DR</MessageType></Header><Body><Subject>Reference rates</Subject>"
           "<OrigCurrency>RON</OrigCurrency>\n" +
           cubes + "</Body></DataSet>\n";
}

// Rates come in as text, so the document holds exactly the digits given. HUF is quoted per 100,
// which is why the expected tables label its row "100 HUF".
std::string Cube(const std::string& date, const std::string& eur, const std::string& usd, const std::string& huf)
{
    return "<Cube date=\"" + date + "\"><Rate currency=\"EUR\">" + eur + "</Rate><Rate currency=\"USD\">" + usd +
           "</Rate><Rate currency=\"HUF\" multiplier=\"100\">" + huf + "</Rate></Cube>\n";
}

// 2025 as the bank might have fixed it on two days a month, and on 31 December, its last banking
// day: EUR 4.9701 on one of them in January to June. The twelve monthly averages are seven of
// 4.9701 and five of 4.9700, which make 4.9701; the mean of all 25 days would be 4.9700.
std::string Year2025()
{
    // December gets a third fixing: EUR (4.9703 + 4.9700 + 4.9700) / 3 = 4.9701, the seventh month
    // at that value.
    std::string cubes = Cube("2025-12-31", "4.9703", "4.5002", "1.2130");
    // Counts down so that the newest fixing stands first, the same order as in Year2026.
    for (int month = 12; month >= 1; --month) {
        // The padded month serves both the date and the HUF digits: month 3 gives 2025-03-16 and
        // 1.2033.
        const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
        // For January to June the two EUR fixings average 4.97005, which must round up to 4.9701
        // before the yearly mean is taken. HUF differs from month to month, so a month averaged
        // from the wrong fixings shows: March is (1.2033 + 1.2030) / 2 = 1.20315, printed as
        // 1.2032.
        cubes += Cube("2025-" + mm + "-16", month <= 6 ? "4.9701" : "4.9700", "4.5001", "1.2" + mm + "3");
        cubes += Cube("2025-" + mm + "-15", "4.9700", "4.5000", "1.2" + mm + "0");
    }
    return Document(cubes);
}

// December 2026 up to Monday 14, the bank skipping Wednesday 9.
const std::string Year2026 =
    Document(Cube("2026-12-14", "5.0950", "4.3870", "1.3440") + Cube("2026-12-11", "5.0940", "4.3900", "1.3450") +
             Cube("2026-12-10", "5.0930", "4.3910", "1.3460") + Cube("2026-12-08", "5.0920", "4.3920", "1.3470"));

class CompanionAverage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running. Without the faked clock, which
        // periods have begun or ended would depend on the real date.
        if (fakeTime.empty())
            GTEST_SKIP() << "libfaketime is not installed";
        if (!server->Running())
            GTEST_SKIP() << "the loopback server cannot listen on port " << RatesPort();
        std::filesystem::create_directories(programFolder + "/history");
        WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD,HUF\nrefreshtime=13:00:00\n");
        // 2026 is on disk from the start and 2025 is not, so a run about 2025 has to fetch before
        // it can answer.
        WriteBytes(programFolder + "/history/nbrfxrates2026.xml", Year2026);
        // Goes with the stored 2026 document: the tests expect no request for that year, even from
        // runs without --offline.
        RecordYearFetched(programFolder + "/refresh.ini", 2026, "2026-12-14");
        server->SetYearBody(2025, Year2025());
    }

    // The companion as it runs at a UTC time "yyyy-mm-dd hh:mm:ss".
    ProgramRun CompanionAt(const std::string& time, const std::vector<std::string>& args,
                           const std::string& locale = "C")
    {
        // XDG_CONFIG_HOME has to agree with programFolder, or the program would not find the files
        // SetUp wrote.
        std::vector<std::string> env{"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/config",
                                     "LC_ALL=" + locale};
        const std::vector<std::string> clock = FakeTimeEnvironment(time);
        env.insert(env.end(), clock.begin(), clock.end());
        return RunProgram("pelivar-rates", args, env);
    }

    NoProxy noProxy;
    const std::string fakeTime = FakeTimeLibrary();
    // The port is not free to choose: it must be the one the test build's address names.
    std::optional<LoopbackServer> server{std::in_place, RatesPort()};
    TempFolder home;
    // Built from home, so it must stay declared after it; members are initialised in the order of
    // declaration.
    const std::string programFolder = home.Path() + "/config/Pelivar";
};

// Tuesday 15 December 2026, 10:00 in Bucharest: the bank's newest fixing is Monday's.
const std::string Morning = "2026-12-15 08:00:00";

// Covers whole and unfinished periods, rounding and the two output styles. The unfinished December
// of 2026 has four fixings, EUR (5.0950 + 5.0940 + 5.0930 + 5.0920) / 4 = 5.0935, and as the
// year's only month it gives the year the same value.
TEST_F(CompanionAverage, AveragesAsTheBankComputesThem)
{
    struct Run {
        const char* name;
        std::vector<std::string> args;
        // Passed on as LC_ALL. The Romanian locale alone leaves the output in English with decimal
        // points; it takes --decimal-comma as well to get the Romanian heading and commas.
        std::string locale;
        std::string out;
    };
    // The order matters: the first run is the only one without --offline, and the later 2025 runs
    // read the document it stored.
    const Run runs[] = {
        {"a year: the mean of its monthly averages, its document fetched first",
         {"--average", "2025"},
         "C",
         "Average of 2025: the mean of the bank's monthly averages of 2025-01 to 2025-12\n"
         "EUR\t4.9701\nUSD\t4.5001\n100 HUF\t1.2067\n"},
        {"a month: the mean of its fixings",
         {"--offline", "--average", "2025-12"},
         "C",
         "Average of 2025-12: the mean of the bank's 3 fixings of 2025-12-15 to 2025-12-31\n"
         "EUR\t4.9701\nUSD\t4.5001\n100 HUF\t1.2124\n"},
        {"a month's mean ending in 5 at the fifth decimal rounds up",
         {"--offline", "--average", "2025-03"},
         "C",
         "Average of 2025-03: the mean of the bank's 2 fixings of 2025-03-15 to 2025-03-16\n"
         "EUR\t4.9701\nUSD\t4.5001\n100 HUF\t1.2032\n"},
        {"the month so far",
         {"--offline", "--average", "2026-12"},
         "C",
         "Average of 2026-12 so far (the month has not ended): the mean of the bank's 4 fixings of 2026-12-08 to "
         "2026-12-14\n"
         "EUR\t5.0935\nUSD\t4.3900\n100 HUF\t1.3455\n"},
        {"the year so far",
         {"--offline", "--average", "2026"},
         "C",
         "Average of 2026 so far (the year has not ended): the mean of the bank's monthly averages of 2026-12 to "
         "2026-12\n"
         "EUR\t5.0935\nUSD\t4.3900\n100 HUF\t1.3455\n"},
        {"for pasting, in Romanian",
         {"--offline", "--average", "2025-12", "--decimal-comma"},
         "ro_RO.UTF-8",
         "Media pe 2025-12: media celor 3 cursuri BNR din 2025-12-15 până în 2025-12-31\n"
         "EUR\t4,9701\nUSD\t4,5001\n100 HUF\t1,2124\n"},
        {"for scripts, in Romanian too",
         {"--offline", "--average", "2025-12"},
         "ro_RO.UTF-8",
         "Average of 2025-12: the mean of the bank's 3 fixings of 2025-12-15 to 2025-12-31\n"
         "EUR\t4.9701\nUSD\t4.5001\n100 HUF\t1.2124\n"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const ProgramRun run = CompanionAt(Morning, r.args, r.locale);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, r.out);
    }
    // Counts over all the runs above, so a second fetch of 2025 or one of 2026 would show here.
    EXPECT_EQ(server->RequestedPaths(), "/files/xml/years/nbrfxrates2025.xml\n") << "once, then stored";
}

// Exit code 1 means a well-formed question without an answer, 2 a command line that is refused. In
// both cases standard output stays empty, so a script never takes a message for a rate.
TEST_F(CompanionAverage, SaysWhyThereIsNoAverage)
{
    struct Run {
        const char* name;
        std::string time;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    // Time alone can turn an answer into a refusal: December 2026 has an average at 08:00 UTC, but
    // at 12:00 UTC, 14:00 in Bucharest, the fixing of the 15th is out and its absence from the
    // store is an error.
    const Run runs[] = {
        {"a year that has not begun",
         Morning,
         {"--average", "2027"},
         1,
         "pelivar-rates: no average of 2027: it has not begun\n"},
        {"a month that has not begun",
         Morning,
         {"--offline", "--average", "2027-01"},
         1,
         "pelivar-rates: no average of 2027-01: it has not begun\n"},
        {"nothing stored",
         Morning,
         {"--offline", "--average", "2024-05"},
         1,
         "pelivar-rates: no average of 2024-05: no fixing of it is stored (run without --offline to fetch them)\n"},
        {"before the bank's yearly documents",
         Morning,
         {"--offline", "--average", "2004"},
         1,
         "pelivar-rates: no average of 2004: no fixing of it is stored (the bank's yearly documents begin in "
         "2005)\n"},
        {"today's fixing is out but not stored",
         "2026-12-15 12:00:00",
         {"--offline", "--average", "2026-12"},
         1,
         "pelivar-rates: no average of 2026-12: the bank's fixing of 2026-12-15 is not stored yet (run without "
         "--offline to fetch them)\n"},
        {"not a period",
         Morning,
         {"--average", "2026-13"},
         2,
         "pelivar-rates: the period must be a year written yyyy or a month written yyyy-mm\nusage:"},
        {"not a period either",
         Morning,
         {"--average", "26"},
         2,
         "pelivar-rates: the period must be a year written yyyy or a month written yyyy-mm\nusage:"},
        {"no period", Morning, {"--average"}, 2, "usage:"},
        {"with --history", Morning, {"--history", "--average", "2026"}, 2, "usage:"},
        {"a rule is for --for",
         Morning,
         {"--average", "2026", "--rule", "day"},
         2,
         "pelivar-rates: --rule goes with --for\nusage:"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const ProgramRun run = CompanionAt(r.time, r.args);
        EXPECT_EQ(run.exitCode, r.exitCode) << run.err;
        EXPECT_EQ(run.out, "");
        // Usage errors are compared only up to the length of the expected text, since the usage
        // text goes on after "usage:". For exit code 1, npos keeps the whole output, so any extra
        // line fails the test.
        EXPECT_EQ(run.err.substr(0, r.exitCode == 2 ? r.err.size() : std::string::npos), r.err);
    }
    // The runs without --offline are the year 2027 and the refused command lines; none of them may
    // reach the server.
    EXPECT_EQ(server->RequestCount(), 0) << "nothing to fetch for a period not begun";
}

}  // namespace
}  // namespace pelivar::test
