// pelivar-rates run as a user runs it, on real files in a throw-away home folder.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/RefreshSequences.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::ReadBytes;
using test::RunProgram;
using test::WriteBytes;

// Run in the companion's process before it starts: a run that hangs is ended, so that its test
// fails at once rather than at CTest's limit.
void EndIfItHangs()
{
#ifndef _WIN32
    alarm(30);
#endif
}

// Each test runs the real pelivar-rates process and compares its exit code, standard output and
// standard error with expected text. Store puts a rates document and settings where the program
// looks for them, and Run points the program at that place through its environment. The temporary
// folder is new for each test but shared by the cases of a loop, so a case has to overwrite what
// the one before it left. Runs with --offline depend on the stored files alone; a run without it
// may try to fetch.
class CompanionOnFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        // A skip raised in SetUp also keeps the test body from running, so this one check covers
        // every test of the fixture.
        GTEST_SKIP() << "runs the Linux companion";
#endif
    }

    test::ProgramRun Run(const std::vector<std::string>& args)
    {
        // XDG_CONFIG_HOME moves the program's folder into the temporary one. LC_ALL=C keeps the
        // system's error texts in English, because the tests on unwritable output compare them
        // word for word.
        return RunProgram("pelivar-rates", args, {"XDG_CONFIG_HOME=" + home.Path(), "LC_ALL=C"});
    }
    std::string ProgramFolder() const
    {
        // The program picks this folder name itself, so the name here has to match it, or Store
        // would write files that no run reads.
        return home / "Pelivar";
    }
    void Store(const std::string& document, const std::string& settings)
    {
        // A folder that already exists is no error here, so Store can be called again in a loop.
        // Both files are written each time: an empty document leaves an empty exrate.xml, and a
        // test that needs none has to remove it afterwards.
        std::filesystem::create_directory(ProgramFolder());
        WriteBytes(ProgramFolder() + "/exrate.xml", document);
        WriteBytes(ProgramFolder() + "/exval.ini", settings);
    }

    test::TempFolder home;
};

// Without a fetch, the no-data text comes with a line on standard error that says why.
TEST_F(CompanionOnFiles, OfflinePrintsThePopUpText)
{
    struct Case {
        const char* name;
        std::string document;  // "-": none stored
        std::string currencies;
        std::string text;
        std::string err;
    };
    const std::string three = ReadBytes(test::FixturePath("three-rates.xml"));
    const std::string noData = "Exchange rates (RON):\nNu sunt date disponibile\nDate: \n";
    // The time in this text is the default, as the settings in these cases name no refreshtime.
    const std::string noneStored =
        "No rates stored yet: they are fetched from 13:30:02 each day, or now with --refresh.\n";
    const std::string unreadable = "The stored document holds no readable rates: fetch it again with --refresh.\n";
    // The setting USD,EUR,JPY prints as EUR, JPY, USD, so the order of the setting does not decide
    // the order of the lines. The cut-off case keeps the first half of the document, and the
    // message names the last byte kept: 400 bytes would be cut to 200 and reported at byte 199.
    // Text that fails to parse gets the parser's reason, while markup that parses but yields no
    // rates gets the general message.
    const Case cases[] = {
        {"no document", "-", "EUR,USD", noData, noneStored},
        {"chosen currencies", three, "USD,EUR,JPY",
         "Exchange rates (RON):\n   1 EUR= 5.0912\n100 JPY= 2.8110\n   1 USD= 4.3870\n\nDate: 2026-12-14\n", ""},
        {"no currencies", three, "", "Exchange rates (RON):\n\nDate: 2026-12-14\n", ""},
        {"not XML", "Object moved", "EUR", noData,
         "The stored document could not be read (not a single XML element): fetch it again with --refresh.\n"},
        {"cut off", three.substr(0, three.size() / 2), "EUR", noData,
         "The stored document could not be read (Start-end tags mismatch at byte " +
             std::to_string(three.size() / 2 - 1) + "): fetch it again with --refresh.\n"},
        {"an HTML page", "<html><body>Request Rejected</body></html>", "EUR", noData, unreadable},
        {"an entry without a rate", test::RatesDocument("2026-12-14", "<Rate currency=\"EUR\"/>"), "EUR", noData,
         unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.document == "-" ? "" : c.document, "[options]\ncurrency=" + c.currencies + "\n");
        // Store has just written an empty file for this case; removing it makes the document
        // absent rather than empty.
        if (c.document == "-")
            std::filesystem::remove(ProgramFolder() + "/exrate.xml");
        const test::ProgramRun run = Run({"--offline"});
        // Missing or unreadable rates are no failure of an offline run: it still exits with 0 and
        // gives the reason on standard error.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.text);
        EXPECT_EQ(run.err, c.err);
    }
}

// A stored file whose open would wait for a writer (a FIFO; a stale network mount acts alike) is
// refused at once: the settings and the pacing records read as missing, the daily document is
// named as one that could not be read.
TEST_F(CompanionOnFiles, StoredFilesThatWouldBlockAreRefusedAtOnce)
{
    struct Case {
        const char* fifo;
        std::string text;
        std::string err;
    };
    const std::string three = ReadBytes(test::FixturePath("three-rates.xml"));
    const Case cases[] = {
        {"exrate.xml", "Exchange rates (RON):\nNu sunt date disponibile\nDate: \n",
         "The stored document could not be read (not a regular file): fetch it again with --refresh.\n"},
        {"exval.ini", "Exchange rates (RON):\n   1 EUR= 5.0912\n   1 USD= 4.3870\n\nDate: 2026-12-14\n", ""},
        {"refresh.ini", "Exchange rates (RON):\n100 JPY= 2.8110\n\nDate: 2026-12-14\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifo);
        std::filesystem::remove_all(ProgramFolder());
        Store(three, "[options]\ncurrency=JPY\n");
        ASSERT_TRUE(test::MakeFifo(ProgramFolder() + "/" + c.fifo));
        const test::ProgramRun run =
            RunProgram("pelivar-rates", {"--offline"}, {"XDG_CONFIG_HOME=" + home.Path(), "LC_ALL=C"}, EndIfItHangs);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.text);
        EXPECT_EQ(run.err, c.err);
    }
}

// A yearly document that is there but cannot be read is named, and the days that could be had
// are printed all the same.
TEST_F(CompanionOnFiles, OfflineHistoryNamesAYearlyDocumentItCannotRead)
{
    // The one day of history asked for below is the day of the run, so the stored document has to
    // carry today's date instead of a fixed one.
    const std::string today = test::LocalDate(0);
    Store(test::RatesDocument(today, "<Rate currency=\"EUR\">5.0912</Rate>"), "[options]\ncurrency=EUR\n");
    std::filesystem::create_directory(ProgramFolder() + "/history");
    // The yearly file is named after the first four characters of the ISO date: 2026-12-14 gives
    // nbrfxrates2026.xml.
    const std::string yearly = ProgramFolder() + "/history/nbrfxrates" + today.substr(0, 4) + ".xml";
    // Three elements are opened and none is closed, so parsing fails at the end of the text. With
    // a ten-character date the text is 39 bytes long and the message names byte 38.
    const std::string cut = "<DataSet><Body><Cube date=\"" + today + "\">";
    WriteBytes(yearly, cut);
    const test::ProgramRun run = Run({"--offline", "--history", "1"});
    EXPECT_EQ(run.exitCode, 0);
    // The yearly document gives nothing, so this row can only come from exrate.xml.
    EXPECT_EQ(run.out, "date\tEUR\n" + today + "\t5.0912\n");
    EXPECT_EQ(run.err, "pelivar-rates: the stored document " + yearly +
                           " could not be read (Start-end tags mismatch at byte " + std::to_string(cut.size() - 1) +
                           "); its days are left out\n");
}

// A first run before the refresh time fetches at once, as any rates beat none. No server is
// meant to answer here, but another test's may be on the port: either way a fetch was made.
TEST_F(CompanionOnFiles, FirstRunFetchesAtOnce)
{
    // With the refresh time at the last second of the day, the run comes before it, so a fetch
    // cannot be explained by the refresh being due.
    Store("", "[options]\nrefreshtime=23:59:59\n");
    std::filesystem::remove(ProgramFolder() + "/exrate.xml");
    const test::ProgramRun run = Run({});
    if (run.exitCode == 0) {
        EXPECT_EQ(run.err, "");
        // The date a server would send is not known here, so only the start of the year is
        // checked. The no-data text ends in an empty date and would not match.
        EXPECT_NE(run.out.find("Date: 20"), std::string::npos) << run.out;
        return;
    }
    EXPECT_EQ(run.exitCode, 1);
    // A failed fetch still prints the no-data text, but unlike an offline run it exits with 1.
    EXPECT_EQ(run.out, "Exchange rates (RON):\nNu sunt date disponibile\nDate: \n");
    EXPECT_TRUE(test::IsCompanionFailure(run.err)) << run.err;
    EXPECT_NE(run.err.find("; no rates stored\n"), std::string::npos) << run.err;
}

// The bank's documents in every form the project knows, and the bank's real ones when they are
// checked out beside the project.
TEST_F(CompanionOnFiles, OfflineReadsTheBanksDocuments)
{
    // Empty settings leave the choice of currencies to the program, which shows EUR and USD. That
    // differs from a currency line with no value, which shows none.
    Store(ReadBytes(test::FixturePath("bank-2026-https-namespace.xml")), "");
    test::ProgramRun run = Run({"--offline"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Exchange rates (RON):\n   1 EUR= 5.1883\n   1 USD= 4.5127\n\nDate: 2026-08-04\n");
    const std::optional<std::string> document = test::BankFixturePath("daily_2026-07-31_https-namespace.xml");
    // The real documents are optional, so without them the test ends here as passed, with the
    // fixture above already checked.
    if (!document)
        return;
    Store(ReadBytes(*document), "");
    run = Run({"--offline"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Exchange rates (RON):\n   1 EUR= 5.2473\n   1 USD= 4.5595\n\nDate: 2026-07-31\n");
}

TEST_F(CompanionOnFiles, CreatesItsPrivateFolderButNeverWritesTheSettings)
{
    // Store is not called first, so the folder checked below can only have been made by this run.
    test::ProgramRun run = Run({"--offline"});
    EXPECT_EQ(run.exitCode, 0);
    struct stat st {};
    ASSERT_EQ(stat(ProgramFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits and leaves the permissions: full access for the owner and
    // none for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(test::TempFolder::ListingOf(ProgramFolder()), "");

    // The comment, the spaces around the equals sign, the lower-case code and the impossible time
    // would each change if the program tidied or corrected the file, so the byte comparison below
    // would show it.
    const std::string settings = "; mine\n[options]\ncurrency = eur\nrefreshtime=25:99\n";
    Store("", settings);
    run = Run({"--offline"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(ProgramFolder() + "/exval.ini"), settings);
}

TEST_F(CompanionOnFiles, WithoutAHomeItStillAnswers)
{
    // Run would set XDG_CONFIG_HOME to the temporary folder, so the program is started directly
    // here.
    const test::ProgramRun run = RunProgram("pelivar-rates", {"--offline"}, {"XDG_CONFIG_HOME", "HOME"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Exchange rates (RON):\nNu sunt date disponibile\nDate: \n");
}

// Text from a hostile document reaches the terminal as plain text: escape sequences that would
// retitle or clear it, or steer it through C1 codes, arrive defused.
TEST_F(CompanionOnFiles, ControlCharactersNeverReachTheTerminal)
{
    struct Case {
        const char* name;
        std::string rate;
        std::string shown;
    };
    // Each control character becomes one question mark, however many bytes it takes: U+009B is two
    // bytes in UTF-8 but gives a single mark. The literals are split after \x9b because the 2 that
    // follows would be read as another hex digit. The carriage return is written as a reference
    // because XML turns a raw one into a line feed; unfiltered, it would let 4.97 overwrite 9.99
    // on the screen.
    const Case cases[] = {
        {"window title (ESC ] ... BEL)", "4.97\x1b]0;owned\x07", "4.97?]0;owned?"},
        {"clear screen (ESC [ 2J)", "\x1b[2J\x1b[H4.97", "?[2J?[H4.97"},
        {"C1 control sequence introducer (U+009B)",
         "\xc2\x9b"
         "2J4.97",
         "?2J4.97"},
        {"written as character references", "&#x1b;]2;owned&#7;4.97&#x9b;2J", "?]2;owned?4.97?2J"},
        {"other C0 and C1 controls", "4\x01.9\x08\x0b\x0c\x7f\xc2\x80\xc2\x9f", "4?.9???\x7f??"},
        {"a lone carriage return", "9.99&#13;4.97", "9.99?4.97"},
        {"tab, line ends and letters beyond ASCII stay", "4.97\tlei\nnoi \xc8\x9b \xc2\xa0\xe2\x82\xac",
         "4.97\tlei\nnoi \xc8\x9b \xc2\xa0\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(test::RatesDocument("2026-12-14", "<Rate currency=\"EUR\">" + c.rate + "</Rate>"),
              "[options]\ncurrency=EUR\n");
        const test::ProgramRun run = Run({"--offline"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "Exchange rates (RON):\n   1 EUR= " + c.shown + "\n\nDate: 2026-12-14\n");
    }

    // The date is shown on the last line, and quoted in the error when it is malformed.
    Store(test::RatesDocument("\x1b]0;owned\x07", "<Rate currency=\"EUR\">4.97</Rate>"),
          "[options]\ncurrency=EUR\nrefreshtime=0:00:00\n");
    // An offline run prints the stored date as it stands, without checking that it is one.
    test::ProgramRun run = Run({"--offline"});
    EXPECT_EQ(run.out, "Exchange rates (RON):\n   1 EUR= 4.97\n\nDate: ?]0;owned?\n");
    // Refresh time 0:00:00 has passed at any hour, so this run has to judge the stored date and
    // stops with an error that quotes it.
    run = Run({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "'?]0;owned?' is not a valid date.\n");
}

// Printing the rates is the companion's whole job: when standard output refuses them, the run
// failed and says so.
TEST_F(CompanionOnFiles, AnAnswerThatCannotBeWrittenIsAnError)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> output;  // run in the companion's process before it starts
        std::string err;
    };
    const auto full = [] {
        // Opening /dev/full succeeds, but each write to it fails as on a full disk. dup2 puts it
        // in place of descriptor 1, standard output.
        const int fd = open("/dev/full", O_WRONLY);
        dup2(fd, 1);
    };
    // With descriptor 1 closed, writing fails with a different error, "Bad file descriptor".
    const auto closed = [] { close(1); };
    const Case cases[] = {
        {"rates to a full disk",
         {"--offline"},
         full,
         "pelivar-rates: cannot write to standard output: No space left on device\n"},
        {"help to a full disk",
         {"--help"},
         full,
         "pelivar-rates: cannot write to standard output: No space left on device\n"},
        {"version to a full disk",
         {"--version"},
         full,
         "pelivar-rates: cannot write to standard output: No space left on device\n"},
        {"rates to a closed output",
         {"--offline"},
         closed,
         "pelivar-rates: cannot write to standard output: Bad file descriptor\n"},
    };
    Store(test::RatesDocument("2026-12-14", "<Rate currency=\"EUR\">4.97</Rate>"), "[options]\ncurrency=EUR\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run takes no output hook, so its environment is repeated here and has to stay the same
        // as there.
        const test::ProgramRun run =
            RunProgram("pelivar-rates", c.args, {"XDG_CONFIG_HOME=" + home.Path(), "LC_ALL=C"}, c.output);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
    }
}

// An 80-column terminal shows the help without wrapping a line.
TEST_F(CompanionOnFiles, HelpFitsEightyColumns)
{
    const test::ProgramRun run = Run({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        // A last line without a line feed ends where the text ends; start then moves past the size
        // and the loop stops.
        if (end == std::string::npos)
            end = run.out.size();
        // Lengths are counted in bytes without the line feed: 79 passes and 80 fails.
        EXPECT_LT(end - start, 80u) << run.out.substr(start, end - start);
        start = end + 1;
    }
    // The loop would also pass on empty output, so this makes sure that the help was really there.
    EXPECT_NE(run.out.find("--history [DAYS]"), std::string::npos);
}

TEST_F(CompanionOnFiles, OptionsAsUsersExpect)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outStart;
        std::string errStart;
    };
    // Usage errors exit with 2. DAYS is tried just outside both ends, at 0 and 36526. After
    // --history, -5 is taken as a bad number, but --refresh as an option that cannot be combined
    // with it; a second number is an unknown option.
    const Case cases[] = {
        {{"--help"}, 0, "usage: pelivar-rates", ""},
        {{"-h"}, 0, "usage: pelivar-rates", ""},
        {{"--version"}, 0, "pelivar-rates " PELIVAR_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "pelivar-rates: unknown option '--bogus'\nusage: pelivar-rates"},
        {{"--offline", "--refresh"}, 2, "", "usage: pelivar-rates"},
        {{"--history", "--refresh"}, 2, "", "usage: pelivar-rates"},
        {{"--history", "--history"}, 2, "", "usage: pelivar-rates"},
        {{"--history", "0"}, 2, "", "pelivar-rates: DAYS must be a whole number from 1 to 36525\nusage:"},
        {{"--history", "36526"}, 2, "", "pelivar-rates: DAYS must be a whole number from 1 to 36525\nusage:"},
        {{"--history", "-5"}, 2, "", "pelivar-rates: DAYS must be a whole number from 1 to 36525\nusage:"},
        {{"--history", "7d"}, 2, "", "pelivar-rates: DAYS must be a whole number from 1 to 36525\nusage:"},
        {{"--history", "7", "8"}, 2, "", "pelivar-rates: unknown option '8'\nusage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const test::ProgramRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only the start is compared, as the usage text goes on. Output shorter than the expected
        // start gives a mismatch, not an exception.
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        // An empty start matches anything, so the cases that must print nothing need this check of
        // the whole output.
        if (c.outStart.empty()) {
            EXPECT_EQ(run.out, "");
        }
    }
    // This comes after the loop, so it covers --help and --version as well as the errors.
    EXPECT_FALSE(test::Exists(ProgramFolder())) << "usage errors touch nothing";
}

}  // namespace
}  // namespace pelivar
