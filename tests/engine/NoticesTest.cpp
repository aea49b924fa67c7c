/*
 * Checks the notices about the bank's rates: when a newer fixing, a crossed threshold or a missing
 * fixing brings one, what it says in English and Romanian, and when the stored rates count as
 * stale. Days and times are passed in as arguments, so no expectation depends on the clock.
 * NoticeMemory carries the state from one call to the next, so the tests of new fixings feed one
 * first as the starting point. The language is shared state, and the tests that change it put
 * English back on leaving. One test joins the pieces and runs the refresh check and the notices
 * through simulated weeks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/NoticeText.h"
#include "engine/Notices.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"

namespace pelivar {
namespace {

// Consecutive dates give consecutive numbers, so the tests can write monday - 4 for the Thursday
// before or monday + 5 for the Saturday after.
DayNumber Day(int year, int month, int day)
{
    return WholeDay(EncodeDate(year, month, day));
}

// HUF has the same value in all fixings made here, so its change in a notice is zero, and it is
// the one currency quoted for 100 units. USD moves only where a test passes it.
StoredFixing Fixing(DayNumber day, const std::string& eur, const std::string& usd = "4.3870")
{
    return {day, {{"EUR", 1, eur}, {"USD", 1, usd}, {"HUF", 100, "1.2711"}}};
}

int Lines(const std::string& text)
{
    // Counting starts at one because the last line has no newline after it: two newlines make
    // three lines.
    int lines = 1;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// One notice per newer fixing, none for the first one seen, the same one again or an older one.
TEST(Notices, OneNoticePerNewerFixingOnly)
{
    NoticeMemory memory;
    const NoticeOptions on{true, {}};
    const DayNumber monday = Day(2027, 1, 4);
    // The first fixing has nothing to be newer than. It brings no notice but is remembered, which
    // is what lets Monday's count as newer on the next call.
    EXPECT_FALSE(NoticeForFixing(Fixing(monday - 4, "5.0948"), on, memory));  // there at the start
    const std::optional<Notice> notice = NoticeForFixing(Fixing(monday, "5.0960"), on, memory);
    ASSERT_TRUE(notice);
    EXPECT_EQ(memory.fixing, monday);
    // A repeated check passes the same stored fixing again and again; the remembered day must keep
    // all hundred calls silent.
    int more = 0;
    for (int i = 0; i < 100; ++i)
        more += NoticeForFixing(Fixing(monday, "5.0960"), on, memory) ? 1 : 0;
    EXPECT_EQ(more, 0);
    // An older fixing must leave the memory alone. If it moved the remembered day back to monday -
    // 4, Monday's fixing would count as newer and be told a second time.
    EXPECT_FALSE(NoticeForFixing(Fixing(monday - 4, "5.0948"), on, memory));
    EXPECT_EQ(memory.fixing, monday);
    // Notices off and no thresholds: the memory still follows the fixings.
    EXPECT_FALSE(NoticeForFixing(Fixing(monday + 1, "5.0970"), NoticeOptions{}, memory));
    EXPECT_EQ(memory.fixing, monday + 1);
}

// A threshold fires on the fixing that crosses it and is armed again only by a fixing back on
// the other side; at most one notice per fixing however many thresholds fire.
TEST(Notices, ThresholdsFireOnceOnCrossing)
{
    struct Case {
        const char* name;
        std::vector<Threshold> thresholds;
        std::vector<const char*> fixings;
        std::vector<int> alerts;  // the fixings, by index, that bring a notice
    };
    // In the first case 5.0900 is the start, 5.1100 crosses 5.10 and fires (index 1), 5.1200 is
    // still above and stays silent, 5.0900 arms it again and 5.1100 fires (index 4). In "both
    // ways" 5.0400 fires the lower threshold and arms the upper one with the same fixing, so index
    // 3 fires too.
    const Case cases[] = {
        {"above 5,10", {{"EUR", true, "5.10"}}, {"5.0900", "5.1100", "5.1200", "5.0900", "5.1100"}, {1, 4}},
        {"below 5,10", {{"EUR", false, "5.10"}}, {"5.1100", "5.0900", "5.0800", "5.1100", "5.0900"}, {1, 4}},
        {"on the value is not past it", {{"EUR", true, "5.10"}}, {"5.0900", "5.1000", "5.1001"}, {2}},
        {"already past at the start", {{"EUR", true, "5.10"}}, {"5.1100", "5.1200", "5.0900", "5.1100"}, {3}},
        {"both ways",
         {{"EUR", true, "5.10"}, {"EUR", false, "5.05"}},
         {"5.0700", "5.1100", "5.0400", "5.1100"},
         {1, 2, 3}},
        {"two currencies in one fixing", {{"EUR", true, "5.10"}, {"USD", true, "4.40"}}, {"5.0900", "5.1100"}, {1}},
        {"a currency not in the fixing", {{"CHF", true, "1.00"}}, {"5.0900", "5.1100"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Which side a threshold was last on is kept in the memory, so each case needs a fresh
        // one; otherwise the last fixing of one case would be the start of the next.
        NoticeMemory memory;
        // Notices for plain new fixings are off, so whatever notice comes back was brought by a
        // threshold.
        const NoticeOptions options{false, c.thresholds};
        std::vector<int> alerts;
        for (std::size_t i = 0; i < c.fixings.size(); ++i) {
            // USD crosses 4.40 in the same fixing in which EUR crosses 5.10, and the case still
            // expects a single notice. Elsewhere USD stays at 4.3870.
            const std::string usd =
                std::string(c.name) == "two currencies in one fixing" && i == 1 ? "4.4100" : "4.3870";
            // Each fixing is dated a day after the one before, because the same day again would be
            // taken as already seen. The third falls on 6 January, a holiday: the days here need
            // only rise, not be banking days.
            if (NoticeForFixing(Fixing(Day(2027, 1, 4) + static_cast<long>(i), c.fixings[i], usd), options, memory))
                alerts.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(alerts, c.alerts);
    }
}

TEST(Notices, AThresholdNoticeSaysWhichOneWasCrossed)
{
    // The guard puts English back when the test is left, also when ASSERT_TRUE returns early, so a
    // failure here does not carry Romanian into later tests.
    const ScopeExit english([] { UseLanguage(Language::English); });
    UseLanguage(Language::Romanian);
    NoticeMemory memory;
    const NoticeOptions options{false, {{"EUR", true, "5.10"}}};
    // The result is dropped on purpose: this call records that EUR is below 5.10, without which
    // the next fixing would be the starting point and cross nothing.
    NoticeForFixing(Fixing(Day(2027, 1, 4), "5.0900"), options, memory);
    const std::optional<Notice> notice = NoticeForFixing(Fixing(Day(2027, 1, 5), "5.1100"), options, memory);
    ASSERT_TRUE(notice);
    // Only the first line is compared, the one that names the threshold. The value is held with a
    // point, "5.10", and written with the comma of the language in use.
    EXPECT_EQ(notice->body.substr(0, notice->body.find('\n')), "EUR este peste 5,10");
    EXPECT_FALSE(notice->quiet);
}

// What a new fixing's notice says, in both languages.
TEST(Notices, AFixingNoticeInEachLanguage)
{
    const ScopeExit english([] { UseLanguage(Language::English); });
    struct Case {
        Language language;
        const char* title;
        const char* body;
    };
    // The changes are against the fixing of 31 December: EUR 5.0960 - 5.0948 = +0.0012, which is
    // 0.0236 % of 5.0948 and is written 0.02; USD 4.3800 - 4.3870 = -0.0070, or -0.1596 %, written
    // -0.16. HUF did not move and still gets its line.
    const Case cases[] = {
        {Language::English, "BNR rates of Mon 4 Jan 2027",
         "EUR 5.0960 \xe2\x96\xb2 +0.0012 (+0.02 %)\nUSD 4.3800 \xe2\x96\xbc -0.0070 (-0.16 %)\n"
         "100 HUF 1.2711 = +0.0000 (+0.00 %)\nfor invoices from 5 Jan"},
        {Language::Romanian, "Cursurile BNR din lun 4 ian 2027",
         "EUR 5,0960 \xe2\x96\xb2 +0,0012 (+0,02 %)\nUSD 4,3800 \xe2\x96\xbc -0,0070 (-0,16 %)\n"
         "100 HUF 1,2711 = +0,0000 (+0,00 %)\npentru facturile din 5 ian"},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        // With the memory of the first language the fixing of 4 January would already be told, and
        // the second language would get no notice.
        NoticeMemory memory;
        // This fixing is both the starting point and the base of the changes, since the memory
        // keeps the rates along with the day.
        NoticeForFixing(Fixing(Day(2026, 12, 31), "5.0948", "4.3870"), {true, {}}, memory);
        const std::optional<Notice> notice =
            NoticeForFixing(Fixing(Day(2027, 1, 4), "5.0960", "4.3800"), {true, {}}, memory);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->title, c.title);
        EXPECT_EQ(notice->body, c.body);
    }
}

TEST(Notices, ChangesInTheBanksDecimals)
{
    struct Case {
        const char* from;
        const char* to;
        const char* change;
        const char* percent;
        // 1 for a rise, -1 for a fall, 0 for no change.
        int direction;
    };
    // The change has the decimals of the more precise of the two values: "5.1" to "5.0960" gives
    // four, "0.5" to "1" gives one. The percentage has two in each case. From 4.0000 to 3.9999 it
    // is -0.0025 %, written "-0.00": the sign follows the direction even when the digits round to
    // zero.
    const Case cases[] = {
        {"5.0948", "5.0960", "+0.0012", "+0.02", 1},  {"5.0960", "5.0948", "-0.0012", "-0.02", -1},
        {"4.0000", "4.0002", "+0.0002", "+0.01", 1},  // 0.005 % rounds away from zero
        {"4.0000", "3.9999", "-0.0001", "-0.00", -1}, {"1.2711", "1.2711", "+0.0000", "+0.00", 0},
        {"5.1", "5.0960", "-0.0040", "-0.08", -1},    {"0.5", "1", "+0.5", "+100.00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const std::optional<RateChange> change = ChangeBetween(c.from, c.to);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->change, c.change);
        EXPECT_EQ(change->percent, c.percent);
        EXPECT_EQ(change->direction, c.direction);
    }
    // A percentage of zero does not exist, and text that is no number has no change, so both give
    // nothing instead of a made-up figure.
    EXPECT_FALSE(ChangeBetween("0", "1"));
    EXPECT_FALSE(ChangeBetween("n/a", "1"));
}

// A fixing that did not come is told once, from 15:00 Bucharest time on its banking day, and
// never on weekends and holidays.
TEST(Notices, AMissingFixingIsToldOnceOnBankingDaysOnly)
{
    struct Case {
        const char* name;
        DayNumber day;
        int hour, minute;
        std::optional<DayNumber> stored;
        bool told;
    };
    const DayNumber monday = Day(2027, 1, 4);
    // The limit is inclusive: 14:59 is silent and 15:00 tells. An older stored fixing and none at
    // all count alike as missing, while the day's own fixing silences the notice. The last four
    // are days without a fixing, silent although it is past 15:00.
    const Case cases[] = {
        {"before 15:00", monday, 14, 59, monday - 3, false},
        {"at 15:00", monday, 15, 0, monday - 3, true},
        {"in the evening", monday, 22, 0, monday - 3, true},
        {"nothing stored at all", monday, 15, 30, std::nullopt, true},
        {"stored", monday, 15, 0, monday, false},
        {"Saturday", monday + 5, 16, 0, monday + 4, false},
        {"Sunday", monday + 6, 16, 0, monday + 4, false},
        {"a holiday (6 January)", Day(2027, 1, 6), 16, 0, Day(2027, 1, 5), false},
        {"Orthodox Good Friday", Day(2027, 4, 30), 16, 0, Day(2027, 4, 29), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeMemory memory;
        // A moment is a day number plus a fraction of a day, so times of day are simply added to
        // the start of the day.
        const double bankNow = DayStart(c.day) + EncodeTime(c.hour, c.minute, 0);
        const std::optional<Notice> notice = NoticeForMissingFixing(bankNow, c.stored, memory);
        EXPECT_EQ(notice.has_value(), c.told);
        // The second look is one hour later on the same day with the same memory, which by then
        // holds the day as told. The latest case moves from 22:00 to 23:00, so none of them slips
        // into the next day.
        if (notice) {
            EXPECT_TRUE(notice->quiet);
            EXPECT_FALSE(NoticeForMissingFixing(bankNow + EncodeTime(1, 0, 0), c.stored, memory));
        }
    }
    const ScopeExit english([] { UseLanguage(Language::English); });
    UseLanguage(Language::English);
    // The wording is checked straight from the day, without the clock or the memory. The rate of 4
    // January is the one for invoices of the day after, hence 5 January in the text.
    const Notice said = MissingFixingNotice(monday);
    EXPECT_EQ(said.title, "The BNR rates of Mon 4 Jan 2027 did not come");
    EXPECT_EQ(said.body,
              "No fixing of Mon 4 Jan 2027 is stored by 15:00: the rate for invoices of 5 Jan is not known yet.");
}

// Stale: the stored fixing is older than the one the bank has out, less one the last attempt
// found it late with.
TEST(Notices, StaleWhenBehindTheBanksPublishedFixing)
{
    const DayNumber tuesday = Day(2027, 1, 5);
    const auto at = [](DayNumber day, int hour, int minute) { return DayStart(day) + EncodeTime(hour, minute, 0); };
    // The arguments come as failed, newer, while RefreshAttempt takes newer before failed.
    // Swapping them in a case would turn a failed fetch into a good one.
    const auto attempt = [](double when, bool failed, bool newer) { return RefreshAttempt{when, newer, failed}; };
    struct Case {
        const char* name;
        double bankNow;
        std::optional<DayNumber> stored;
        std::optional<RefreshAttempt> last;
        bool stale;
    };
    // On Tuesday at 13:10 with Monday's fixing stored, the rates are one behind. A fetch at 13:05
    // that worked but found nothing newer shows that the bank is late, so they are not stale; a
    // failed fetch shows nothing and leaves them stale. With nothing stored there is nothing to
    // call stale.
    const Case cases[] = {
        {"before 13:00 with Monday's", at(tuesday, 12, 59), tuesday - 1, std::nullopt, false},
        {"after 13:00, no attempt", at(tuesday, 13, 10), tuesday - 1, std::nullopt, true},
        {"a failed fetch after 13:00", at(tuesday, 13, 10), tuesday - 1, attempt(at(tuesday, 13, 5), true, false),
         true},
        {"the bank late: nothing newer 5 minutes ago", at(tuesday, 13, 10), tuesday - 1,
         attempt(at(tuesday, 13, 5), false, false), false},
        {"the good fetch", at(tuesday, 13, 50), tuesday, attempt(at(tuesday, 13, 45), false, true), false},
        {"Saturday with Friday's", at(Day(2027, 1, 9), 16, 0), Day(2027, 1, 8), std::nullopt, false},
        {"Saturday with Thursday's", at(Day(2027, 1, 9), 16, 0), Day(2027, 1, 7), std::nullopt, true},
        {"nothing stored", at(tuesday, 16, 0), std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RatesStale(c.bankNow, c.stored, c.last), c.stale);
    }
}

// When the stale mark may turn on with no fetch: the bank's next 13:00, over weekends and holidays.
TEST(Notices, TheNextPublication)
{
    const auto at = [](DayNumber day, int hour, int minute) { return DayStart(day) + EncodeTime(hour, minute, 0); };
    struct Case {
        const char* name;
        double bankNow;
        double next;
    };
    // The result lies strictly after the moment asked about: at 13:00 on Tuesday 5 January it is
    // no longer that day, and with the 6th and 7th being holidays it becomes Friday the 8th.
    const Case cases[] = {
        {"a banking morning", at(Day(2027, 1, 5), 9, 0), at(Day(2027, 1, 5), 13, 0)},
        {"13:00 itself", at(Day(2027, 1, 5), 13, 0), at(Day(2027, 1, 8), 13, 0)},
        {"after 13:00 on Friday", at(Day(2027, 1, 15), 14, 0), at(Day(2027, 1, 18), 13, 0)},
        {"Saturday", at(Day(2027, 1, 16), 9, 0), at(Day(2027, 1, 18), 13, 0)},
        {"before the 6 and 7 January holidays", at(Day(2027, 1, 5), 14, 0), at(Day(2027, 1, 8), 13, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Time and day are compared apart and the time in whole milliseconds, because sums of day
        // fractions can differ in their last bits where an exact comparison of the doubles would
        // fail.
        EXPECT_EQ(MillisecondOfDay(NextPublication(c.bankNow)), MillisecondOfDay(c.next));
        EXPECT_EQ(WholeDay(NextPublication(c.bankNow)), WholeDay(c.next));
    }
}

TEST(Notices, TheTooltipAndTheTopBarLabel)
{
    const ScopeExit english([] { UseLanguage(Language::English); });
    UseLanguage(Language::Romanian);
    const StoredFixing fixing = Fixing(Day(2027, 1, 4), "5.0960");
    EXPECT_EQ(TooltipBody(fixing, false),
              "Cursurile BNR din lun 4 ian 2027\nEUR 5,0960\nUSD 4,3870\n100 HUF 1,2711\npentru facturile din 5 ian");
    UseLanguage(Language::English);
    // Friday 8 January is stored, so the fixing named as not yet there is that of the next banking
    // day, Monday the 11th, not of the Saturday.
    const std::string stale = TooltipBody(Fixing(Day(2027, 1, 8), "5.0960"), true);
    EXPECT_EQ(stale.substr(stale.rfind('\n') + 1),
              "Not up to date: the bank's fixing of Mon 11 Jan 2027 is not stored yet");
    // The heading, three rates and the invoice line make five; the stale line is added as the
    // sixth and replaces none of them.
    EXPECT_EQ(Lines(stale), 6);
    // The fixing was made while Romanian was in use, yet the label has a point: the language is
    // applied when the text is written, not when the fixing is stored. The multiplier is written
    // only where it is not 1.
    EXPECT_EQ(TopBarLabel(fixing, "EUR"), "EUR 5.0960");
    EXPECT_EQ(TopBarLabel(fixing, "HUF"), "100 HUF 1.2711");
    EXPECT_EQ(TopBarLabel(fixing, "CHF"), "");
}

TEST(Notices, TheStoredFixingFromTheReadersLines)
{
    const std::optional<StoredFixing> fixing =
        FixingOfRates("2027-01-04", "  1 EUR= 5.0960\r\n100 HUF= 1.2711\r\n  1 USD= 4.3870\r\n");
    ASSERT_TRUE(fixing);
    EXPECT_EQ(fixing->day, Day(2027, 1, 4));
    // ASSERT leaves the test here when the count is wrong, before rates[1] is read. The rates keep
    // the order of the lines, so HUF is the second.
    ASSERT_EQ(fixing->rates.size(), 3u);
    EXPECT_EQ(fixing->rates[1].currency, "HUF");
    EXPECT_EQ(fixing->rates[1].multiplier, 100);
    EXPECT_EQ(fixing->rates[1].value, "1.2711");
    EXPECT_FALSE(FixingOfRates("", "  1 EUR= 5.0960\r\n"));
}

TEST(Notices, ThresholdsSettingReadsAndWritesBack)
{
    struct Case {
        const char* text;
        std::vector<Threshold> thresholds;
        const char* written;
    };
    // Reading accepts spaces, small letters and a decimal comma, and writing gives one plain form.
    // Decimals stay as typed: 4.3 is not padded to 4.30. In the last case an entry without a
    // value, without a currency, with a wrong sign or with a value not above zero is dropped, and
    // the good one after them is still read.
    const Case cases[] = {
        {"", {}, ""},
        {"EUR>5.10", {{"EUR", true, "5.10"}}, "EUR>5.10"},
        {" eur > 5,10 ; USD<4.3", {{"EUR", true, "5.10"}, {"USD", false, "4.3"}}, "EUR>5.10;USD<4.3"},
        {"EUR>;>5;EUR>x;EUR=5;EUR>-1;EUR>0;USD<4", {{"USD", false, "4"}}, "USD<4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseThresholds(c.text), c.thresholds);
        EXPECT_EQ(ThresholdsText(ParseThresholds(c.text)), c.written);
    }
}

// Simulated weeks under the fake calendar: a check every ten minutes from Monday 08:00 to
// Sunday midnight as the tray program makes it with notices on, against a bank that publishes
// at 13:05, later on one day, not at all on another. One notice per fixing, one "did not come"
// on the missing day, nothing on the weekend, and no request but those of the refresh check.
TEST(Notices, SimulatedWeeks)
{
    // Neither the Monday nor the four days after it are holidays, so the week has five expected
    // fixings, less the missing one.
    const DayNumber monday = Day(2027, 1, 11);
    struct Case {
        const char* name;
        DayNumber lateDay;  // its fixing at 13:41
        // 0 means that no day is missing, as it equals none of the days of the week.
        DayNumber missingDay;
        std::vector<DayNumber> told;
        std::vector<DayNumber> toldMissing;
        // Per day; -1: at most one each ten minutes after the refresh time (the missing day).
        std::vector<int> requests;
    };
    const Case cases[] = {
        // The refresh check's own pacing (the refresh time 13:30:02): one request on a day the
        // fixing is out by then, two on the late day (13:40, 13:50), none on the weekend.
        {"late Tuesday, no fixing on Wednesday",
         monday + 1,
         monday + 2,
         {monday, monday + 1, monday + 3, monday + 4},
         {monday + 2},
         {1, 2, -1, 1, 1, 0, 0}},
        // bench/run-week.sh's week: six requests, as refreshtype=auto makes.
        {"late Wednesday",
         monday + 2,
         0,
         {monday, monday + 1, monday + 2, monday + 3, monday + 4},
         {},
         {1, 1, 2, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for the bank's server. On Wednesday of the first case it still answers with
        // Tuesday's fixing, as a bank without a new one would.
        const auto published = [&c, monday](double bankNow) -> std::optional<DayNumber> {
            // The newest fixing the bank serves at bankNow.
            for (DayNumber day = WholeDay(bankNow); day > monday - 7; --day) {
                if (!IsBankingDay(day) || day == c.missingDay)
                    continue;
                const double out = DayStart(day) + (day == c.lateDay ? EncodeTime(13, 41, 0) : EncodeTime(13, 5, 0));
                if (out <= bankNow)
                    return day;
            }
            // Not reached in these weeks: Friday 8 January lies within the days searched, so
            // stored always has a day when it is dereferenced below.
            return std::nullopt;
        };
        NoticeMemory memory;
        const NoticeOptions options{true, {}};
        std::optional<DayNumber> stored = monday - 3;
        // Friday's fixing is the starting point. Without this call Monday's would be the first one
        // seen and would not be told.
        NoticeForFixing(Fixing(*stored, "5.0900"), options, memory);
        std::optional<RefreshAttempt> last;
        std::vector<int> requests(7, 0);
        std::vector<DayNumber> told;
        std::vector<DayNumber> toldMissing;
        // Each moment counted from the start so that none drifts.
        for (int tick = 0; tick < (6 * 24 + 16) * 6; ++tick) {
            // There are (6 × 24 + 16) × 6 = 960 steps of ten minutes, the last at 23:50 on Sunday.
            const double now = DayStart(monday) + EncodeTime(8, 0, 0) + tick * EncodeTime(0, 10, 0);
            // The step at 13:30:00 is two seconds before the refresh time, so the first request of
            // a day falls at 13:40. A fixing that comes out at 13:41 is missed then and found at
            // 13:50, which makes the two requests of the late day.
            const RefreshSituation situation{now, now, EncodeTime(13, 30, 2), stored, last};
            if (AutomaticFetchDue(situation)) {
                ++requests[static_cast<std::size_t>(WholeDay(now) - monday)];
                const std::optional<DayNumber> fetched = published(now);
                // Compared before stored is replaced on the next line; afterwards the two would be
                // equal and no attempt would count as having found anything newer.
                last = RefreshAttempt{now, fetched > stored, false};
                stored = fetched;
                if (NoticeForFixing(Fixing(*stored, "5.0960"), options, memory))
                    told.push_back(*stored);
            }
            // Asked at each step, whether or not there was a request, since the notice depends on
            // the time and on what is stored. It uses the same memory as the new fixings, and that
            // keeps it to one a day.
            if (NoticeForMissingFixing(now, stored, memory))
                toldMissing.push_back(WholeDay(now));
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(toldMissing, c.toldMissing);
        for (std::size_t day = 0; day < requests.size(); ++day) {
            if (c.requests[day] < 0) {
                // From 13:40 to 23:50 there are 62 steps of ten minutes, the most requests the
                // missing day can have. The count is then set to -1 so that the whole vector can
                // be compared below.
                EXPECT_LE(requests[day], 62) << day;
                requests[day] = -1;
            }
        }
        EXPECT_EQ(requests, c.requests);
    }
}

TEST(Notices, TheMemoryKeptInAFile)
{
    // Written and read through the profile rules of the fake platform's neighbour, a map.
    class MapProfile : public ProfileFile {
    public:
        // The file and the section are ignored and a value is found by its key alone, which is
        // enough while one memory is kept here.
        std::string ReadString(const std::string&, const std::string&, const std::string& key,
                               const std::string& def) const override
        {
            const auto found = values.find(key);
            return found == values.end() ? def : found->second;
        }
        bool WriteString(const std::string&, const std::string&, const std::string& key,
                         const std::string& value) override
        {
            values[key] = value;
            return true;
        }
        std::map<std::string, std::string> values;
    } profile;
    NoticeMemory memory;
    memory.fixing = Day(2027, 1, 4);
    memory.rates = Fixing(Day(2027, 1, 4), "5.0960").rates;
    memory.missingTold = Day(2026, 12, 30);
    // One threshold on either side, so that a reader or writer that loses the false entries, or
    // turns them true, fails the comparison.
    memory.onAlertSide = {{"EUR>5.10", true}, {"USD<4.30", false}};
    ASSERT_TRUE(WriteNoticeMemory(profile, "notices.ini", memory));
    EXPECT_EQ(ReadNoticeMemory(profile, "notices.ini"), memory);
    EXPECT_EQ(ReadNoticeMemory(profile, ""), NoticeMemory{});
    EXPECT_FALSE(WriteNoticeMemory(profile, "", memory));
    // One damaged entry must not cost the others: "bad" has no fields, HUF has the multiplier 0
    // and USD a value that is no number, so EUR alone is left.
    profile.values["rates"] = "EUR:1:5.0960;bad;HUF:0:1.2;USD:1:x";
    EXPECT_EQ(ReadNoticeMemory(profile, "notices.ini").rates.size(), 1u);
}

}  // namespace
}  // namespace pelivar
