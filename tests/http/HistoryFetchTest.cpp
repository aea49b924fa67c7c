// Fetching the bank's yearly documents into history/ from the loopback server, on a fixed clock:
// which years are due when, what a fetch stores, and the answers that never replace a stored one.

#include <filesystem>

#include "tests/http/HttpFixture.h"
#include "engine/RatesHistory.h"

namespace pelivar::test {
namespace {

// A yearly document in the bank's form with one fixing per date given (none: an empty year).
std::string YearDocument(const std::vector<std::string>& dates)
{
    // Cubes keep the order of the dates passed in. With no dates the result is still a complete
    // document whose Body holds no Cube, which the tests use for a year without fixings.
    std::string cubes;
    for (const std::string& date : dates)
        cubes += "<Cube date=\"" + date + "\"><Rate currency=\"EUR\">5.0000</Rate></Cube>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header>"
           "<Publisher>National Bank of Romania</Publisher><MessageType>DR</MessageType></Header>"
           "<Body><Subject>Reference rates</Subject><OrigCurrency>RON</OrigCurrency>" +
           cubes + "</Body></DataSet>";
}

// Gives each test an empty history folder, and helpers to plant yearly files and to spell out
// expected requests. The class has the same name as the engine's result type, which is why the
// tests write pelivar::HistoryFetch for the latter.
class HistoryFetch : public HttpFixture {
protected:
    // On Windows the program folder is the real application-data one: start from nothing.
    HistoryFetch() { std::filesystem::remove_all(Store().Folder()); }
    // Runs before the base destructor, while the platform and engine that Store() needs still
    // exist.
    ~HistoryFetch() override { std::filesystem::remove_all(Store().Folder()); }
    // Builds a new store for each call, so whatever one call passes to the next must lie in the
    // files or in the shared platform and engine.
    HistoryStore Store() { return HistoryStore(platform, *engine); }
    std::string YearFile(int year) { return Store().YearFile(year); }
    void StoreYear(int year, const std::string& bytes)
    {
        // The constructor removed the folder, so it has to be made before the first file is
        // written.
        std::filesystem::create_directories(Store().Folder());
        WriteBytes(YearFile(year), bytes);
    }
    static double Day(int year, int month, int day) { return EncodeDate(year, month, day); }
    // Gives one line per year in the order passed in, so comparing with the server's record checks
    // the order and the number of requests as well as the paths.
    static std::string Paths(const std::vector<int>& years)
    {
        std::string paths;
        for (const int year : years)
            paths += "/files/xml/years/nbrfxrates" + std::to_string(year) + ".xml\n";
        return paths;
    }
};

// Checks the decision alone: for each mix of stored files and hour of the day, which years would
// be fetched, newest first.
TEST_F(HistoryFetch, DueYears)
{
    // Both count as complete although 2025 ends on 29 December; the copy of 2025 that stops at 10
    // December in the cases below does not.
    const std::string complete2024 = YearDocument({"2024-12-31", "2024-01-03"});
    const std::string complete2025 = YearDocument({"2025-12-29", "2025-01-03"});
    struct Case {
        const char* name;
        std::vector<std::string> stored;  // 2024, 2025, 2026; "-": none
        int hour;
        double lastDay;
        std::vector<int> due;
    };
    const double today = Today();
    // The fixture's refresh time is 13:30:02, so hours 9 and 13 fall before it and hour 14 after
    // it. A missing or unreadable year is due at any hour, while one that is merely out of date
    // waits for the refresh time. The last row asks for days up to 5 January 2027 while the clock
    // is still in 2026, and 2027 must not be listed.
    const Case cases[] = {
        {"nothing stored: fetched at once", {"-", "-", "-"}, 9, today, {2026, 2025, 2024}},
        {"before the refresh time", {complete2024, complete2025, YearDocument({"2026-12-14"})}, 13, today, {}},
        {"the refresh time has come", {complete2024, complete2025, YearDocument({"2026-12-14"})}, 14, today, {2026}},
        {"today's fixing is stored", {complete2024, complete2025, YearDocument({TodayText})}, 14, today, {}},
        {"a year with no fixings yet", {complete2024, complete2025, YearDocument({})}, 14, today, {2026}},
        {"a past year fetched before it ended",
         {complete2024, YearDocument({"2025-12-10"}), YearDocument({TodayText})},
         14,
         today,
         {2025}},
        {"... waits for the refresh time",
         {complete2024, YearDocument({"2025-12-10"}), YearDocument({TodayText})},
         9,
         today,
         {}},
        {"a stored copy that is not a document",
         {complete2024, "<html/>", YearDocument({TodayText})},
         9,
         today,
         {2025}},
        {"no year after today", {complete2024, complete2025, YearDocument({TodayText})}, 14, Day(2027, 1, 5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            // All rows share one folder, so a file from the preceding row must go even when this
            // row stores none. Index 0 is 2024, 1 is 2025 and 2 is 2026.
            std::filesystem::remove(YearFile(2024 + i));
            if (c.stored[i] != "-")
                StoreYear(2024 + i, c.stored[i]);
        }
        clock->now = today + EncodeTime(c.hour, 0, 0);
        // The range starts on 1 June 2024, yet the whole year 2024 counts, since documents are
        // fetched by year.
        EXPECT_EQ(Store().DueYears(Day(2024, 6, 1), c.lastDay), c.due);
    }
    EXPECT_EQ(server.RequestCount(), 0) << "deciding fetches nothing";
}

// Follows one store through two fetches on the same day: the first gets two of three years, the
// second asks only for the one still missing.
TEST_F(HistoryFetch, DueYearsAreFetchedIntoTheHistoryFolder)
{
    const std::string year2025 = ReadBytes(FixturePath("year-2025.xml"));
    const std::string year2026 = ReadBytes(FixturePath("year-2026.xml"));
    server.SetYearBody(2025, year2025);
    server.SetYearBody(2026, year2026);  // 2024 is not there: 404

    HistoryStore store = Store();
    const pelivar::HistoryFetch first = store.FetchDue(Day(2024, 12, 1), Today());
    // The newest year comes first, and the missing 2024 is asked for last and reported apart
    // without spoiling the other two.
    EXPECT_EQ(first.fetched, (std::vector<int>{2026, 2025}));
    EXPECT_EQ(first.failed, (std::vector<int>{2024}));
    // Exactly three requests: a year that fails is not tried again within the same call.
    EXPECT_EQ(server.RequestedPaths(), Paths({2026, 2025, 2024}));
    EXPECT_EQ(server.LastUserAgent(), platform.folders->ExecutableName());
    EXPECT_TRUE(ReadBytes(YearFile(2025)) == year2025);
    EXPECT_TRUE(ReadBytes(YearFile(2026)) == year2026);
    // The failed 2024 leaves neither an empty document nor a temporary file.
    EXPECT_EQ(TempFolder::ListingOf(store.Folder()), "nbrfxrates2025.xml nbrfxrates2026.xml");
    // Reading joins the fixings of both stored years; the missing 2024 adds none and does not make
    // the read fail.
    const RatesHistory history = store.Read("EUR", Day(2024, 12, 1), Today());
    EXPECT_EQ(history.dates.size(), 6u);

    // Later the same day: the missing year is asked for again; the current one, fetched today
    // already, waits for tomorrow (today's fixing shows through the daily document meanwhile).
    server.Reset();
    const pelivar::HistoryFetch second = store.FetchDue(Day(2024, 12, 1), Today());
    EXPECT_EQ(second.fetched, (std::vector<int>{}));  // Reset: no year is served now
    // Reset also cleared the list of requests, so a needless request for 2025 or 2026 would show
    // up here.
    EXPECT_EQ(server.RequestedPaths(), Paths({2024}));
    // The check with at() throws if no failure was recorded, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(FetchFailureText(second.failures.at(0)), "HTTP 404");
    EXPECT_TRUE(ReadBytes(YearFile(2026)) == year2026) << "a failed fetch keeps what was stored";
}

// Sends good and bad answers for one year over a stored copy and checks which of them take its
// place.
TEST_F(HistoryFetch, OnlyAUsableDocumentReplacesAStoredYear)
{
    const std::string stored = ReadBytes(FixturePath("year-2026.xml"));
    struct Case {
        const char* name;
        std::string answer;  // an answer of the server's, or "" for body
        std::string body;
        int status;
        // Serves twice below: as the result expected of FetchYear, and to choose which bytes the
        // file must hold.
        bool replaced;
    };
    // Today is 2026-12-15, so a fixing of the 16th is accepted and one of the 31st is not, even
    // with a valid earlier fixing beside it. 9999-02-30 is not a calendar date and does not count
    // as a future one. Rows that expect a replacement give their document in body, which the check
    // below relies on.
    const Case cases[] = {
        {"not found", "", "<html><body>Not Found</body></html>", 404, false},
        {"an error page with a rates document", "", YearDocument({"2026-12-15"}), 500, false},
        {"an HTML page", "html", "", 200, false},
        {"empty", "empty", "", 200, false},
        {"cut off", "cut", "", 200, false},
        {"more than 8 MiB", "huge", "", 200, false},
        {"not a rates document", "", "<?xml version=\"1.0\"?><Error>busy</Error>", 200, false},
        {"a rates document without a Body", "", "<DataSet><Header/></DataSet>", 200, false},
        {"a fixing far in the future", "", YearDocument({"9999-12-31", "2026-12-14"}), 200, false},
        {"a fixing after tomorrow", "", YearDocument({"2026-12-31", "2026-12-14"}), 200, false},
        {"a day that is no date is passed over, as reading does", "", YearDocument({"2026-12-14", "9999-02-30"}), 200,
         true},
        {"a fixing of tomorrow", "", YearDocument({"2026-12-16", "2026-12-15"}), 200, true},
        {"a year with no fixings yet", "", YearDocument({}), 200, true},
        {"the new document", "", YearDocument({"2026-12-15", "2026-12-14"}), 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that succeed overwrite the file, so each row starts again from the same stored
        // copy.
        StoreYear(2026, stored);
        if (c.answer.empty())
            server.SetYearBody(2026, c.body, c.status);
        else
            server.SetYearAnswer(2026, c.answer);
        // The year is asked for directly, so the rules on which years are due play no part.
        EXPECT_EQ(Store().FetchYear(2026).Ok(), c.replaced);
        // Comparing the result of == with true keeps whole documents out of the failure message.
        EXPECT_EQ(ReadBytes(YearFile(2026)) == (c.replaced ? c.body : stored), true);
        EXPECT_EQ(TempFolder::ListingOf(Store().Folder()), "nbrfxrates2026.xml") << "no temporary file stays";
    }
}

// A failure on one year must not end the run: the next due year is still tried and listed.
TEST_F(HistoryFetch, ServerThatIsDownFailsEveryDueYear)
{
    // The addresses of the yearly documents follow the engine's Url, so pointing it at a refusing
    // port makes them all fail.
    engine->Url = RefusedUrl();
    StoreYear(2026, ReadBytes(FixturePath("year-2026.xml")));
    const pelivar::HistoryFetch fetch = Store().FetchDue(Day(2025, 12, 20), Today());
    EXPECT_EQ(fetch.fetched, (std::vector<int>{}));
    EXPECT_EQ(fetch.failed, (std::vector<int>{2026, 2025}));
    // The three dates come from the stored 2026 file alone; 2025 was never stored and adds
    // nothing.
    EXPECT_EQ(Store().Read("EUR", Day(2025, 12, 20), Today()).dates.size(), 3u) << "what was stored stays";
}

}  // namespace
}  // namespace pelivar::test
