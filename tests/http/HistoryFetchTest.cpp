// Fetching the bank's yearly documents into history/ from the loopback server, on a fixed clock:
// which years are due when, what a fetch stores, and the answers that never replace a stored one.

#include <algorithm>
#include <filesystem>

#include "tests/http/HttpFixture.h"
#include "engine/ApplicableFixing.h"
#include "engine/BankCalendar.h"
#include "engine/RatesHistory.h"
#include "engine/RefreshSchedule.h"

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

class HistoryFetch : public HttpFixture {
protected:
    // On Windows the program folder is the real application-data one: start from nothing.
    HistoryFetch() { std::filesystem::remove_all(Store().Folder()); }
    ~HistoryFetch() override { std::filesystem::remove_all(Store().Folder()); }
    HistoryStore Store() { return HistoryStore(platform, *engine); }
    std::string YearFile(int year) { return Store().YearFile(year); }
    // A year's document as stored once the bank had published its fixing of fetchedAfter
    // ("yyyy-mm-dd"); without it the file's time, now, says when.
    void StoreYear(int year, const std::string& bytes, const std::string& fetchedAfter = "")
    {
        std::filesystem::create_directories(Store().Folder());
        WriteBytes(YearFile(year), bytes);
        if (!fetchedAfter.empty())
            RecordYearFetched(engine->AttemptsPath(), year, fetchedAfter);
    }
    static double Day(int year, int month, int day) { return EncodeDate(year, month, day); }
    static std::string Paths(const std::vector<int>& years)
    {
        std::string paths;
        for (const int year : years)
            paths += "/files/xml/years/nbrfxrates" + std::to_string(year) + ".xml\n";
        return paths;
    }
};

TEST_F(HistoryFetch, DueYears)
{
    // Years that end on a Tuesday and a Wednesday, each stored with its last fixing.
    const std::string complete2024 = YearDocument({"2024-12-31", "2024-01-03"});
    const std::string complete2025 = YearDocument({"2025-12-31", "2025-01-03"});
    const std::string before2025Ended = YearDocument({"2025-12-29", "2025-01-03"});
    struct Year {
        std::string document;      // "-": none
        std::string fetchedAfter;  // the record; "": none, the file's time (now) says
    };
    struct Case {
        const char* name;
        Year years[3];  // 2024, 2025, 2026
        int hour;
        double lastDay;
        std::vector<int> due;
    };
    const Year none{"-", ""};
    const Year y2024{complete2024, ""};
    const Year y2025{complete2025, ""};
    const Year yesterdays{YearDocument({YesterdayText}), YesterdayText};
    const Year todays{YearDocument({TodayText}), TodayText};
    const double today = Today();
    const Case cases[] = {
        {"nothing stored: fetched at once", {none, none, none}, 9, today, {2026, 2025, 2024}},
        {"before the refresh time", {y2024, y2025, yesterdays}, 13, today, {}},
        {"the refresh time has come", {y2024, y2025, yesterdays}, 14, today, {2026}},
        {"fetched since today's publication",
         {y2024, y2025, {YearDocument({YesterdayText}), TodayText}},
         14,
         today,
         {}},
        {"a store of an older build, written now", {y2024, y2025, {YearDocument({YesterdayText}), ""}}, 14, today, {}},
        {"today's fixing is stored", {y2024, y2025, todays}, 14, today, {}},
        {"a year with no fixings yet", {y2024, y2025, {YearDocument({}), YesterdayText}}, 14, today, {2026}},
        {"a past year fetched before it ended",
         {y2024, {YearDocument({"2025-12-10"}), "2025-12-10"}, todays},
         14,
         today,
         {2025}},
        {"... needs no refresh time: what it lacks is out",
         {y2024, {YearDocument({"2025-12-10"}), "2025-12-10"}, todays},
         9,
         today,
         {2025}},
        {"a past year fetched in its last days, without its last fixing",
         {y2024, {before2025Ended, "2025-12-29"}, todays},
         9,
         today,
         {2025}},
        {"... and by an older build (the file's time, now, is past the year)",
         {y2024, {before2025Ended, ""}, todays},
         9,
         today,
         {}},
        {"fetched after the year ended: the bank skipped its last banking day",
         {y2024, {before2025Ended, "2026-01-05"}, todays},
         9,
         today,
         {}},
        {"a stored copy that is not a document", {y2024, {"<html/>", ""}, todays}, 9, today, {2025}},
        {"a fixing of the next year does not complete a past year",
         {y2024, {YearDocument({"2026-01-05", "2025-12-10"}), "2025-12-10"}, todays},
         9,
         today,
         {2025}},
        {"nor the current year",
         {y2024, y2025, {YearDocument({"2027-01-04", "2026-12-11"}), "2026-12-11"}},
         14,
         today,
         {2026}},
        {"no year after today", {y2024, y2025, todays}, 14, Day(2027, 1, 5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetAttempts();
        for (int i = 0; i < 3; ++i) {
            std::filesystem::remove(YearFile(2024 + i));
            if (c.years[i].document != "-")
                StoreYear(2024 + i, c.years[i].document, c.years[i].fetchedAfter);
        }
        clock->now = today + EncodeTime(c.hour, 0, 0);
        EXPECT_EQ(Store().DueYears(Day(2024, 6, 1), c.lastDay), c.due);
    }
    EXPECT_EQ(server.RequestCount(), 0) << "deciding fetches nothing";
}

// The machine's files, each said to be written at one time (UTC).
class FilesWrittenAt : public Files {
public:
    FilesWrittenAt(std::unique_ptr<Files> files, double utc) : m_files(std::move(files)), m_utc(utc) {}
    std::unique_ptr<ReplacementFile> StartReplacing(const std::string& target) override
    {
        return m_files->StartReplacing(target);
    }
    std::optional<double> ModifiedUtc(const std::string& path) const override
    {
        return m_files->ModifiedUtc(path) ? std::optional<double>(m_utc) : std::nullopt;
    }

private:
    std::unique_ptr<Files> m_files;
    double m_utc;
};

// A store an older build wrote has no record of when each year was fetched: its file's time says.
TEST_F(HistoryFetch, AStoreOfAnOlderBuildCountsAsFetchedWhenItsFileWasWritten)
{
    struct Case {
        const char* name;
        double writtenUtc;
        std::vector<int> due;
    };
    const Case cases[] = {
        {"on 29 December, after the fixing", EncodeDate(2025, 12, 29) + EncodeTime(13, 0, 0), {2025}},
        {"on 2 January, a holiday: the 31st may be missing still",
         EncodeDate(2026, 1, 2) + EncodeTime(9, 0, 0),
         {2025}},
        {"after the year's first fixing", EncodeDate(2026, 1, 5) + EncodeTime(12, 0, 0), {}},
    };
    StoreYear(2026, YearDocument({TodayText}), TodayText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.files = std::make_unique<FilesWrittenAt>(std::move(platform.files), c.writtenUtc);
        StoreYear(2025, YearDocument({"2025-12-29", "2025-01-03"}));
        clock->now = Today() + EncodeTime(9, 0, 0);
        EXPECT_EQ(Store().DueYears(Day(2025, 6, 1), Today()), c.due);
    }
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

TEST_F(HistoryFetch, OnlyAUsableDocumentReplacesAStoredYear)
{
    const std::string stored = ReadBytes(FixturePath("year-2026.xml"));
    struct Case {
        const char* name;
        std::string answer;  // an answer of the server's, or "" for body
        std::string body;
        int status;
        bool replaced;
    };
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
        {"a fixing of the year before is passed over, as reading does", "", YearDocument({"2026-12-14", "2025-12-31"}),
         200, true},
        {"a year with no fixings yet", "", YearDocument({}), 200, true},
        {"the new document", "", YearDocument({"2026-12-15", "2026-12-14"}), 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreYear(2026, stored);
        if (c.answer.empty())
            server.SetYearBody(2026, c.body, c.status);
        else
            server.SetYearAnswer(2026, c.answer);
        EXPECT_EQ(Store().FetchYear(2026).Ok(), c.replaced);
        EXPECT_EQ(ReadBytes(YearFile(2026)) == (c.replaced ? c.body : stored), true);
        EXPECT_EQ(TempFolder::ListingOf(Store().Folder()), "nbrfxrates2026.xml") << "no temporary file stays";
    }
}

TEST_F(HistoryFetch, ServerThatIsDownFailsEveryDueYear)
{
    engine->Url = RefusedUrl();
    StoreYear(2026, ReadBytes(FixturePath("year-2026.xml")), YesterdayText);
    const pelivar::HistoryFetch fetch = Store().FetchDue(Day(2025, 12, 20), Today());
    EXPECT_EQ(fetch.fetched, (std::vector<int>{}));
    EXPECT_EQ(fetch.failed, (std::vector<int>{2026, 2025}));
    EXPECT_EQ(Store().Read("EUR", Day(2025, 12, 20), Today()).dates.size(), 3u) << "what was stored stays";
}

// The bank's document of a year as it stands once the fixing of throughDay is out: a fixing for
// every banking day of the calendar up to that day, newest first.
std::string BankYearDocument(int year, long throughDay)
{
    std::vector<std::string> dates;
    for (long day = Day(year, 1, 1); day <= std::min(throughDay, Day(year, 12, 31)); ++day) {
        if (IsBankingDay(day))
            dates.insert(dates.begin(), IsoDateText(static_cast<double>(day)));
    }
    return YearDocument(dates);
}

// The year's turn: the document of 2026 fetched in its last days, read in January and March.
// Whatever was stored when, an invoice is given the fixing the bank made for its day, or is
// told that fixing is not stored yet (not published yet, for days to come); never an older one.
TEST_F(HistoryFetch, TheYearsTurnNeverCoversAMissingFixingWithAnOlderOne)
{
    const double fetchedAt[] = {
        EncodeDate(2026, 12, 27) + EncodeTime(14, 0, 0),  EncodeDate(2026, 12, 28) + EncodeTime(12, 55, 0),
        EncodeDate(2026, 12, 28) + EncodeTime(13, 10, 0), EncodeDate(2026, 12, 30) + EncodeTime(12, 55, 0),
        EncodeDate(2026, 12, 30) + EncodeTime(13, 10, 0), EncodeDate(2026, 12, 31) + EncodeTime(12, 55, 0),
        EncodeDate(2026, 12, 31) + EncodeTime(13, 10, 0),
    };
    const double readAt[] = {
        EncodeDate(2027, 1, 2) + EncodeTime(10, 0, 0),
        EncodeDate(2027, 1, 4) + EncodeTime(10, 0, 0),
        EncodeDate(2027, 1, 5) + EncodeTime(14, 0, 0),
        EncodeDate(2027, 3, 2) + EncodeTime(14, 0, 0),
    };
    engine->RefreshTime = EncodeTime(13, 0, 0);
    HistoryStore store = Store();
    // What is said of every invoice day from the last days of 2026 to the day after the read.
    auto check = [&](long readDay, bool fetchedFirst) {
        for (long day = Day(2026, 12, 28); day <= readDay + 1; ++day) {
            SCOPED_TRACE("invoice of " + IsoDateText(static_cast<double>(day)));
            const RatesHistory history = store.Read("EUR", static_cast<double>(day - FixingDaysReadBefore),
                                                    static_cast<double>(day + FixingDaysReadAfter));
            const ApplicableFixing found = FindApplicableFixing(day, history);
            const long truth = PreviousBankingDay(day);
            const bool published = truth <= NewestPublishedFixing(clock->BankNow());
            if (found.answer == ApplicableFixing::Answer::Known) {
                EXPECT_EQ(IsoDateText(static_cast<double>(found.fixingDay)), IsoDateText(static_cast<double>(truth)));
            } else if (published) {
                EXPECT_FALSE(fetchedFirst) << "a fetch brings what is published";
                EXPECT_EQ(found.answer, ApplicableFixing::Answer::NotStored);
                EXPECT_EQ(IsoDateText(static_cast<double>(found.fixingDay)), IsoDateText(static_cast<double>(truth)));
            } else {
                EXPECT_EQ(found.answer, ApplicableFixing::Answer::NotPublishedYet);
            }
        }
        // History: no hole in what it shows goes unsaid, and after a fetch there is none.
        const long first = Day(2026, 12, 1);
        const RatesHistory history = store.Read("EUR", static_cast<double>(first), static_cast<double>(readDay));
        const std::vector<DaySpan> missing = MissingFixings(history, first, readDay);
        std::vector<long> unsaid;
        for (long day = first; day < WholeDay(history.dates.front()); ++day) {
            const bool stored =
                std::find(history.dates.begin(), history.dates.end(), static_cast<double>(day)) != history.dates.end();
            const bool said = std::any_of(missing.begin(), missing.end(),
                                          [day](const DaySpan& span) { return span.first <= day && day <= span.last; });
            if (IsBankingDay(day) && !stored && !said)
                unsaid.push_back(day);
        }
        EXPECT_EQ(unsaid, std::vector<long>{});
        if (fetchedFirst) {
            EXPECT_TRUE(missing.empty());
        }
    };

    for (const double fetched : fetchedAt) {
        for (const double read : readAt) {
            SCOPED_TRACE("2026 fetched " + IsoDateText(fetched) + " " + ClockTimeText(fetched) + ", read " +
                         IsoDateText(read) + " " + ClockTimeText(read));
            ForgetAttempts();
            std::filesystem::remove_all(store.Folder());
            clock->now = fetched;
            server.SetYearBody(2026, BankYearDocument(2026, NewestPublishedFixing(fetched)));
            ASSERT_EQ(store.FetchDue(EncodeDate(2026, 12, 1), fetched).fetched, std::vector<int>{2026});

            // Later, the year that began fetched on its own, as the History window's month does.
            clock->now = read;
            const long readDay = WholeDay(read);
            server.SetYearBody(2026, BankYearDocument(2026, Day(2026, 12, 31)));
            server.SetYearBody(2027, BankYearDocument(2027, NewestPublishedFixing(read)));
            ASSERT_TRUE(store.FetchYear(2027).Ok());
            check(readDay, false);

            // What --for, the Invoice rate window and History fetch first, for days since December.
            const pelivar::HistoryFetch due =
                store.FetchDue(EncodeDate(2026, 12, 1), static_cast<double>(readDay + FixingDaysReadAfter));
            EXPECT_TRUE(due.failed.empty());
            check(readDay, true);
            EXPECT_TRUE(store.DueYears(EncodeDate(2026, 1, 1), read).empty()) << "and then nothing more is due";
        }
    }
}

}  // namespace
}  // namespace pelivar::test
