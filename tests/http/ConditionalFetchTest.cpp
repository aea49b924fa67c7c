// The automatic fetch against the loopback bank, which sends ETag and Last-Modified as the
// bank does: conditional requests, and the ten-day document after days without a fetch.

#include <filesystem>

#include "engine/RatesHistory.h"
#include "engine/RatesUrl.h"
#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

class ConditionalFetchTest : public HttpFixture {
protected:
    void SetUp() override
    {
        HttpFixture::SetUp();
        ASSERT_TRUE(engine->PrepareProgramFolder());  // where refresh.ini keeps what was fetched
        ForgetYears();
    }
    void TearDown() override { ForgetYears(); }
    // The yearly documents live in the program folder, which on Windows is the user's own: no
    // test inherits another's.
    void ForgetYears()
    {
        std::error_code ignored;
        std::filesystem::remove_all(HistoryStore(platform, *engine).Folder(), ignored);
    }

    // The last automatic attempt's result as refresh.ini keeps it ("newer", "same", "failed").
    std::string KeptResult() { return platform.profile->ReadString(engine->AttemptsPath(), "automatic", "result", ""); }

    // The bank is late with today's fixing: the stored document of yesterday is what it serves,
    // and the first automatic fetch brings the same date (and the validators).
    void FetchYesterdaysAgain()
    {
        WriteBytes(target, StoredDocument(YesterdayText));
        server.SetAnswer(std::string("doc?date=") + YesterdayText);
        clock->now = Today() + EncodeTime(13, 35, 0);
        ASSERT_TRUE(engine->CheckRefresh());
        ASSERT_EQ(server.LastConditions(), "");
        ASSERT_EQ(KeptResult(), "same");
        server.Reset();
        server.SetAnswer(std::string("doc?date=") + YesterdayText);
        clock->now += EncodeTime(0, PacingMinutes + 1, 0);  // the next paced attempt
    }
};

TEST_F(ConditionalFetchTest, A304ToTheKeptETagWritesNothingAndCountsAsNotNewer)
{
    FetchYesterdaysAgain();
    const std::string stored = ReadBytes(target);
    const auto written = std::filesystem::last_write_time(target);

    const std::optional<FetchResult> result = engine->CheckRefresh();

    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Ok()) << FetchFailureText(*result);
    EXPECT_TRUE(result->notModified);
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates.xml\n");
    EXPECT_NE(server.LastConditions().find("If-None-Match: \""), std::string::npos) << server.LastConditions();
    EXPECT_NE(server.LastConditions().find("If-Modified-Since: "), std::string::npos) << server.LastConditions();
    EXPECT_TRUE(ReadBytes(target) == stored);
    EXPECT_EQ(std::filesystem::last_write_time(target), written);
    EXPECT_EQ(folder.Listing(), "exrate.xml");
    EXPECT_EQ(KeptResult(), "same");
    // Paced as a fetch that brought nothing newer: not again within ten minutes.
    clock->now += EncodeTime(0, PacingMinutes - 1, 0);
    EXPECT_FALSE(engine->RefreshDue());
    clock->now += EncodeTime(0, 2, 0);
    EXPECT_TRUE(engine->RefreshDue());
}

TEST_F(ConditionalFetchTest, ABankThatIgnoresTheValidatorsChangesNothing)
{
    FetchYesterdaysAgain();
    server.SetValidators("ignore");
    const std::optional<FetchResult> result = engine->CheckRefresh();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Ok());
    EXPECT_FALSE(result->notModified);
    EXPECT_NE(server.LastConditions(), "");
    EXPECT_TRUE(ReadBytes(target) == server.Fetch(std::string("/mode/doc?date=") + YesterdayText));
    EXPECT_EQ(KeptResult(), "same");

    // Once the bank has today's fixing, a 200 with it is newer, whatever the validators said.
    server.Reset();
    server.SetValidators("ignore");
    clock->now += EncodeTime(0, PacingMinutes + 1, 0);
    ASSERT_TRUE(engine->CheckRefresh());
    EXPECT_EQ(engine->StoredDay(), WholeDay(Today()));
    EXPECT_EQ(KeptResult(), "newer");
}

TEST_F(ConditionalFetchTest, AValidatorNeverStandsForAnotherStoredCopy)
{
    // The stored copy was changed since the validators came: asked for whole, not conditionally.
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"the stored document replaced by one of another date",
         [&] { WriteBytes(target, StoredDocument("2026-12-11")); }},
        {"the stored document removed", [&] { std::filesystem::remove(target); }},
        {"another address", [&] { engine->Url = server.Url("/nbrfxrates.xml?mirror"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = engine->Url;
        FetchYesterdaysAgain();
        c.change();
        ASSERT_TRUE(engine->CheckRefresh());
        EXPECT_EQ(server.LastConditions(), "");
        EXPECT_TRUE(Exists(target));
        engine->Url = url;
        ForgetAttempts();
    }
}

TEST_F(ConditionalFetchTest, A304ToAnUnconditionalRequestIsAFailure)
{
    WriteBytes(target, StoredDocument(YesterdayText));
    const std::string stored = ReadBytes(target);
    server.SetBody("", 304);
    const FetchResult manual = engine->DownloadFile(engine->Url, target);
    EXPECT_EQ(manual.failure, FetchFailure::Status);
    EXPECT_EQ(FetchFailureText(manual), "HTTP 304");
    // No validators kept yet: the automatic fetch is unconditional too.
    const std::optional<FetchResult> automatic = engine->CheckRefresh();
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->failure, FetchFailure::Status);
    EXPECT_EQ(outcomes, FailedRefresh);
    EXPECT_TRUE(ReadBytes(target) == stored);
    EXPECT_EQ(folder.Listing(), "exrate.xml");
}

TEST_F(ConditionalFetchTest, TheValidatorsOutliveTheEngineAndTheMenusRefreshIgnoresThem)
{
    FetchYesterdaysAgain();
    // The next start: another engine on the same program folder.
    RatesEngine restarted(platform);
    restarted.RatesFile = target;
    restarted.RefreshTime = engine->RefreshTime;
    restarted.Url = engine->Url;
    const std::optional<FetchResult> result = restarted.CheckRefresh();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->notModified);
    EXPECT_NE(server.LastConditions(), "");

    const FetchResult manual = restarted.DownloadFile(restarted.Url, restarted.RatesFile);
    EXPECT_TRUE(manual.Ok());
    EXPECT_FALSE(manual.notModified);
    EXPECT_EQ(server.LastConditions(), "");
}

TEST_F(ConditionalFetchTest, TheCurrentYearIsAskedForOnlyWhenChanged)
{
    HistoryStore store(platform, *engine);
    const std::string year = RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9771</Rate>");
    server.SetYearBody(2026, year);
    server.SetYearBody(2025, RatesDocument("2025-12-31", "<Rate currency=\"EUR\">4.9700</Rate>"));
    ASSERT_TRUE(store.FetchYear(2026).Ok());
    ASSERT_TRUE(store.FetchYear(2025).Ok());
    EXPECT_EQ(server.LastConditions(), "");
    const auto written = std::filesystem::last_write_time(store.YearFile(2026));

    const FetchResult again = store.FetchYear(2026);
    EXPECT_TRUE(again.Ok());
    EXPECT_TRUE(again.notModified);
    EXPECT_NE(server.LastConditions(), "");
    EXPECT_EQ(std::filesystem::last_write_time(store.YearFile(2026)), written);
    // A past year is complete once stored: its validators are not kept.
    EXPECT_FALSE(store.FetchYear(2025).notModified);
    EXPECT_EQ(server.LastConditions(), "");

    // A 304 counts as a fetch after this publication: the year is not due again until the next.
    const HistoryFetch due = store.FetchDue(Today() - 5, Today());
    EXPECT_TRUE(due.failed.empty());
    EXPECT_EQ(due.fetched, std::vector<int>{});
    EXPECT_EQ(store.DueYears(Today() - 5, Today()), std::vector<int>{});
}

class TenDaysTest : public ConditionalFetchTest {
protected:
    void SetUp() override
    {
        ConditionalFetchTest::SetUp();
        WriteBytes(target, StoredDocument("2026-09-01"));
        server.SetAnswer("doc?date=2026-09-10");
        clock->now = EncodeDate(2026, 9, 10) + EncodeTime(14, 0, 0);
    }
};

TEST_F(TenDaysTest, DaysBehindTheTenDayDocumentBringsTheMissedFixingsInOneRequest)
{
    const std::optional<FetchResult> result = engine->CheckRefresh();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Ok()) << FetchFailureText(*result);
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates10days.xml\n");
    EXPECT_EQ(engine->StoredDay(), Day(2026, 9, 10));
    EXPECT_EQ(engine->ReadRates(target, "EUR").date, "2026-09-10");
    EXPECT_EQ(KeptResult(), "newer");

    // The missed days are there without the yearly document.
    const RatesHistory history = HistoryStore(platform, *engine).Read("EUR", EncodeDate(2026, 9, 1), clock->now);
    std::vector<std::string> days;
    for (const double day : history.dates)
        days.push_back(IsoDateText(day));
    EXPECT_EQ(days, (std::vector<std::string>{"2026-09-10", "2026-09-09", "2026-09-08", "2026-09-07", "2026-09-04",
                                              "2026-09-03", "2026-09-02", "2026-09-01"}));

    // The next banking day: the daily document, as on any day.
    server.Reset();
    server.SetAnswer("doc?date=2026-09-11");
    clock->now = EncodeDate(2026, 9, 11) + EncodeTime(14, 0, 0);
    ASSERT_TRUE(engine->CheckRefresh());
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates.xml\n");
    EXPECT_EQ(engine->StoredDay(), Day(2026, 9, 11));
}

// The yearly document stored before the days away is not fetched again for the days the ten-day
// document brought, only once the daily document no longer carries on from it.
TEST_F(TenDaysTest, TheTenDayDocumentSparesTheYearlyOne)
{
    HistoryStore store(platform, *engine);
    std::filesystem::create_directories(store.Folder());
    WriteBytes(store.YearFile(2026), RatesDocument("2026-09-01", "<Rate currency=\"EUR\">5.0900</Rate>"));
    RecordYearFetched(engine->AttemptsPath(), 2026, "2026-09-01");
    const double first = EncodeDate(2026, 9, 1);
    EXPECT_EQ(store.DueYears(first, clock->now), std::vector<int>{2026});
    ASSERT_TRUE(engine->CheckRefresh());
    EXPECT_EQ(store.DueYears(first, clock->now), std::vector<int>{});

    // A gap between them: the yearly document is due as before.
    WriteBytes(store.YearFile(2026), RatesDocument("2026-08-20", "<Rate currency=\"EUR\">5.0900</Rate>"));
    EXPECT_EQ(store.DueYears(first, clock->now), std::vector<int>{2026});
    WriteBytes(store.YearFile(2026), RatesDocument("2026-09-01", "<Rate currency=\"EUR\">5.0900</Rate>"));

    // The next banking day's daily document leaves a gap after the yearly one.
    server.SetAnswer("doc?date=2026-09-11");
    clock->now = EncodeDate(2026, 9, 11) + EncodeTime(14, 0, 0);
    ASSERT_TRUE(engine->CheckRefresh());
    EXPECT_EQ(store.DueYears(first, clock->now), std::vector<int>{2026});
}

TEST_F(TenDaysTest, OneFixingBehindIsTheDailyDocumentsCase)
{
    WriteBytes(target, StoredDocument("2026-09-09"));
    ASSERT_TRUE(engine->CheckRefresh());
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates.xml\n");
}

TEST_F(TenDaysTest, WithoutAUsableTenDayDocumentTheDailyOneIsFetched)
{
    const std::string tenDays = server.Fetch("/nbrfxrates10days.xml");
    const std::size_t second = tenDays.find("<Cube", tenDays.find("<Cube") + 1);
    struct Case {
        const char* name;
        std::string answer;  // SetTenDaysAnswer's, or "" for the body below
        std::string body;
    } cases[] = {
        {"not on this server", "status?code=404", ""},
        {"a stale copy, older than the stored document", "tendays?date=2026-08-31", ""},
        {"an HTML page", "html", ""},
        // Oldest first: stored as the daily document it would show old rates.
        {"newest fixing not first", "",
         tenDays.substr(0, tenDays.find("<Cube")) + tenDays.substr(second, tenDays.find("</Body>") - second) +
             tenDays.substr(tenDays.find("<Cube"), second - tenDays.find("<Cube")) +
             tenDays.substr(tenDays.find("</Body>"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(target, StoredDocument("2026-09-01"));
        ForgetAttempts();
        server.Reset();
        server.SetAnswer("doc?date=2026-09-10");
        if (c.answer.empty())
            server.SetTenDaysBody(c.body);
        else
            server.SetTenDaysAnswer(c.answer);
        const std::optional<FetchResult> result = engine->CheckRefresh();
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->Ok()) << FetchFailureText(*result);
        EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates10days.xml\n/nbrfxrates.xml\n");
        EXPECT_TRUE(ReadBytes(target) == server.Fetch("/mode/doc?date=2026-09-10"));
    }
}

TEST_F(TenDaysTest, ABankInTroubleIsAskedOnce)
{
    server.SetTenDaysAnswer("status?code=503");
    std::optional<FetchResult> result = engine->CheckRefresh();
    ASSERT_TRUE(result);
    EXPECT_EQ(FetchFailureText(*result), "HTTP 503");
    EXPECT_EQ(server.RequestedPaths(), "/nbrfxrates10days.xml\n");

    ForgetAttempts();
    engine->Url = RefusedUrl();
    result = engine->CheckRefresh();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->failure, FetchFailure::Connect);
    EXPECT_TRUE(ReadBytes(target) == StoredDocument("2026-09-01"));
}

}  // namespace
}  // namespace pelivar::test
