// CheckRefresh with a fixed clock against the loopback server: when it fetches, what it reports,
// and what happens to the stored document.

#include <filesystem>
#include <optional>

#include "engine/Errors.h"
#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

class RefreshCheckTest : public HttpFixture {};

// One row of the table. A row with replaced false and nothing stored expects that no file appears
// at all.
struct Check {
    const char* name;
    std::optional<std::string> stored;  // nullopt: no stored document
    double now;                         // the clock
    std::string answer;                 // what the server gives for /nbrfxrates.xml
    // An empty list also means no request: the loop expects one request when there is an entry and
    // none otherwise.
    std::vector<RefreshOutcome> outcomes;
    bool replaced;  // the stored document is now the served one (else it is byte-identical)
};

TEST_F(RefreshCheckTest, FetchesOnlyWhenTheTimeHasComeAndTheStoredDocumentIsOld)
{
    // One second apart around the fixture's refresh time of 13:30:02, so the rows pin the
    // comparison as inclusive: 13:30:01 does nothing, 13:30:02 fetches.
    const double before = Today() + EncodeTime(13, 30, 1);
    const double exactly = Today() + EncodeTime(13, 30, 2);
    const double evening = Today() + EncodeTime(23, 59, 59);
    const std::string fresh = "doc?date=" + std::string(TodayText);
    const Check checks[] = {
        // Before the refresh time nothing is read: even a date that would raise goes unnoticed.
        {"before the refresh time", StoredDocument("02.12.2009"), before, fresh, NoRefresh, false},
        {"before the refresh time, old document", StoredDocument(YesterdayText), before, fresh, NoRefresh, false},
        {"exactly at the refresh time", StoredDocument(YesterdayText), exactly, fresh, Refreshed, true},
        {"stored today", StoredDocument(TodayText), evening, fresh, NoRefresh, false},
        {"stored tomorrow", StoredDocument(TomorrowText), evening, fresh, NoRefresh, false},
        {"stored yesterday", StoredDocument(YesterdayText), evening, fresh, Refreshed, true},
        {"stored yesterday, server error", StoredDocument(YesterdayText), evening, "status?code=500", FailedRefresh,
         false},
        {"stored yesterday, HTML answer", StoredDocument(YesterdayText), evening, "html", FailedRefresh, false},
        {"stored yesterday, server still has yesterday's", StoredDocument(YesterdayText), evening,
         "doc?date=" + std::string(YesterdayText), Refreshed, true},
        {"nothing stored", std::nullopt, evening, fresh, Refreshed, true},
        {"stored file is not XML", std::string("garbage <<<"), evening, fresh, Refreshed, true},
        {"stored file is empty", std::string(), evening, fresh, Refreshed, true},
        {"rates node without a date", std::string("<DataSet><H/><Body><a/><b/><Cube/></Body></DataSet>"), evening,
         fresh, Refreshed, true},
        {"well-formed, but no DataSet", std::string("<?xml version=\"1.0\"?><html><body/></html>"), evening, fresh,
         NoRefresh, false},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        // The rows share one target, so a document left by an earlier row would spoil "nothing
        // stored". Removing a file that is not there is no error.
        std::filesystem::remove(target);
        if (check.stored)
            WriteBytes(target, *check.stored);
        clock->now = check.now;
        server.SetAnswer(check.answer);
        // The bytes to compare with are fetched ahead, through the same server. That request must
        // not count, hence the Reset before the check, and the answer is set again so that it does
        // not depend on what Reset leaves.
        const std::string served = server.Fetch("/nbrfxrates.xml");
        server.Reset();
        server.SetAnswer(check.answer);
        // The fixture's OnRefresh appends to this list over the whole test, so it is emptied for
        // each row.
        outcomes.clear();

        engine->CheckRefresh();

        EXPECT_EQ(outcomes, check.outcomes);
        // A failed fetch costs exactly one request too: the error and HTML rows would show a retry
        // here.
        EXPECT_EQ(server.RequestCount(), check.outcomes.empty() ? 0 : 1);
        // Whole documents are compared with EXPECT_TRUE, which keeps their text out of the failure
        // message.
        if (check.replaced)
            EXPECT_TRUE(ReadBytes(target) == served);
        else if (check.stored)
            EXPECT_TRUE(ReadBytes(target) == *check.stored);
        else
            EXPECT_FALSE(Exists(target));
        // The condition groups as (stored or replaced). The listing covers the whole folder, so a
        // partial download left beside the document fails the row even when the document itself is
        // right.
        EXPECT_EQ(folder.Listing(), check.stored || check.replaced ? "exrate.xml" : "");
    }
}

TEST_F(RefreshCheckTest, OnlyTheTimeOfDayOfTheRefreshTimeCounts)
{
    WriteBytes(target, StoredDocument(YesterdayText));
    server.SetAnswer("doc?date=" + std::string(TodayText));
    // A refresh time carrying some other day, as one taken from the options dialog may.
    engine->RefreshTime = EncodeDate(2031, 3, 1) + EncodeTime(15, 0, 0);

    // One second before the time of day and then exactly on it: the first check must stay silent
    // and the second must fetch, whatever day the refresh time carries.
    clock->now = Today() + EncodeTime(14, 59, 59);
    engine->CheckRefresh();
    EXPECT_TRUE(outcomes.empty());

    clock->now = Today() + EncodeTime(15, 0, 0);
    engine->CheckRefresh();
    EXPECT_EQ(outcomes, Refreshed);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(RefreshCheckTest, MalformedStoredDateRaisesAndFetchesNothing)
{
    // The table uses this same document before the refresh time, where it goes unnoticed. Here the
    // fixture's clock stands at 14:00:00, past 13:30:02, so the date is read.
    const std::string stored = StoredDocument("02.12.2009");
    WriteBytes(target, stored);
    // Caught by hand because the message is checked as well as the type. FAIL returns from the
    // test, so the checks after the block run only once the error has been raised.
    try {
        engine->CheckRefresh();
        FAIL() << "no DateError";
    } catch (const DateError& error) {
        EXPECT_STREQ(error.what(), "'02.12.2009' is not a valid date");
    }
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(ReadBytes(target) == stored);
}

TEST_F(RefreshCheckTest, ALateFixingIsAskedForAgainEveryTenMinutesAtMost)
{
    // The server still offers yesterday's rates: the next automatic look waits ten minutes.
    WriteBytes(target, StoredDocument(YesterdayText));
    server.SetAnswer("doc?date=" + std::string(YesterdayText));
    const double start = Today() + EncodeTime(13, 35, 0);
    // Looks at 13:35, 13:36 and 13:44. Only the first may reach the server, although the stored
    // document stays yesterday's throughout.
    for (const int minutes : {0, 1, 9}) {
        clock->now = start + EncodeTime(0, minutes, 0);
        engine->CheckRefresh();
    }
    EXPECT_EQ(server.RequestCount(), 1);

    server.SetAnswer("doc?date=" + std::string(TodayText));
    // At 13:45, exactly ten minutes after the first request, the server is asked again and gives
    // today's rates. At 14:05 the wait is over too, but the stored document is now today's, so the
    // total stays at two.
    clock->now = start + EncodeTime(0, 10, 0);
    engine->CheckRefresh();
    clock->now = start + EncodeTime(0, 30, 0);
    engine->CheckRefresh();
    EXPECT_EQ(server.RequestCount(), 2);

    // What was learnt is kept in the program folder: another process paces the same way.
    ASSERT_TRUE(engine->PrepareProgramFolder());
    // A second engine plays the other process. It gets the same paths, refresh time and address,
    // but nothing of what the first engine holds in memory.
    RatesEngine other(platform);
    other.RatesFile = target;
    other.RefreshTime = engine->RefreshTime;
    other.Url = engine->Url;
    // Yesterday's document is put back so that both engines find it old. With today's in place
    // they would not fetch anyway, and the pacing would go untested.
    WriteBytes(target, StoredDocument(YesterdayText));
    clock->now = Today() + EncodeTime(16, 0, 0);
    server.SetAnswer("doc?date=" + std::string(YesterdayText));
    // The first engine's own last request was at 13:45, so by itself it would be free to fetch at
    // 16:00. Its refusal must come from the attempt the other engine has just recorded, and the
    // third request is the other's alone.
    ASSERT_TRUE(other.CheckRefresh());
    EXPECT_FALSE(engine->CheckRefresh());
    EXPECT_EQ(server.RequestCount(), 3);
}

// Calls DownloadFile directly because its result carries the reason, while the outcomes list shows
// a server error and an HTML answer alike as FailedRefresh.
TEST_F(RefreshCheckTest, AFailedFetchSaysWhy)
{
    WriteBytes(target, StoredDocument(YesterdayText));
    struct Case {
        const char* answer;
        FetchFailure failure;
        const char* text;
    } cases[] = {
        {"status?code=503", FetchFailure::Status, "HTTP 503"},
        {"status?code=407", FetchFailure::ProxyAuth, "the proxy asks for a password"},
        {"html", FetchFailure::NotRatesDocument, "the answer is not a rates document"},
        {"doc?date=2026-02-30", FetchFailure::BadDate,
         "the rates document has an impossible or future date (2026-02-30)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        server.SetAnswer(c.answer);
        const FetchResult result = engine->DownloadFile(engine->Url, target);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(FetchFailureText(result), c.text);
    }
    const FetchResult refused = engine->DownloadFile(RefusedUrl(), target);
    EXPECT_EQ(refused.failure, FetchFailure::Connect);
    // Searching with rfind from position 0 tests for a prefix only, so the text after the colon is
    // left open.
    EXPECT_EQ(FetchFailureText(refused).rfind("could not connect to 127.0.0.1:", 0), 0u) << FetchFailureText(refused);
}

}  // namespace
}  // namespace pelivar::test
