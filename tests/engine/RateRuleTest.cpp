// The rules on the bank's calendar: the invoice rule as before, a day's own fixing, the
// month-end fixing, and the answer the calendar cannot explain.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/RateRule.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::Day;
using Answer = ApplicableFixing::Answer;

// Every banking day of first..last stored with one rate, less those skipped; the documents
// answer for first..last.
RatesHistory Stored(long first, long last, const std::vector<long>& skipped, long newestPublished)
{
    RatesHistory history;
    HistoryColumn eur{"EUR", 1, "EUR", {}};
    // The walk goes from the newest day down, so the newest stored day comes first in dates. One
    // cell is pushed for each date in the same pass, which keeps eur.cells and dates in step,
    // index for index.
    for (long day = last; day >= first; --day) {
        if (!IsBankingDay(day) || std::find(skipped.begin(), skipped.end(), day) != skipped.end())
            continue;
        history.dates.push_back(static_cast<double>(day));
        // The rate spells month and day, so 2026-04-09 is stored as "5.0409" and a test can tell
        // from the text alone whose cell came back. The year is not in it: 1 December 2025 and 1
        // December 2026 share one text, so the fixing day is compared as well.
        eur.cells.push_back(HistoryCell{"5." + IsoDayText(day).substr(5, 2) + IsoDayText(day).substr(8, 2), 0, 1});
    }
    history.columns.push_back(eur);
    // The whole range counts as answered, skipped days included. That is how a test makes a store
    // that claims days it does not hold.
    history.answered.push_back({first, last});
    history.newestPublished = newestPublished;
    return history;
}

TEST(RateRule, NamesAndDays)
{
    for (const char* name : {"invoice", "day", "month-end"})
        EXPECT_STREQ(RateRuleName(*ParseRateRule(name)), name);
    // Names match exactly: another case, a missing hyphen or half of a name is refused, not read
    // as the nearest rule.
    for (const char* bad : {"", "Invoice", "monthend", "month", "end"})
        EXPECT_FALSE(ParseRateRule(bad)) << bad;
    // The asked day is the last calendar day of the month, banking day or not: 28 February 2026 is
    // a Saturday. Stepping back to a fixing happens later, in AnswerRule.
    EXPECT_EQ(RuleAskedDay(RateRule::MonthEnd, Day(2026, 2, 3)), Day(2026, 2, 28));
    EXPECT_EQ(RuleAskedDay(RateRule::MonthEnd, Day(2028, 2, 3)), Day(2028, 2, 29));
    EXPECT_EQ(RuleAskedDay(RateRule::MonthEnd, Day(2026, 12, 31)), Day(2026, 12, 31));
    EXPECT_EQ(RuleAskedDay(RateRule::Day, Day(2026, 4, 10)), Day(2026, 4, 10));
}

TEST(RateRule, EachRuleOnTheCalendar)
{
    // Stored: every fixing of 2026 up to Friday 11 December, the newest the bank has published.
    const long newest = Day(2026, 12, 11);
    const RatesHistory history = Stored(Day(2025, 12, 1), newest, {}, newest);
    struct Case {
        const char* what;
        RateRule rule;
        long day;
        Answer answer;
        // For NotPublishedYet this is the day whose fixing is still awaited, not the newest one
        // stored.
        long fixingDay;
    };
    // Invoice looks strictly before the day, Day accepts the day itself, and MonthEnd does what
    // Day does from the month's last day. So 12 May asks for 31 May, a Sunday, and gets Friday 29
    // May. The last two rows need a banking day later than 11 December, so the answer names that
    // day instead of falling back to an older fixing.
    const Case cases[] = {
        {"invoice: Good Friday takes Thursday's", RateRule::Invoice, Day(2026, 4, 10), Answer::Known, Day(2026, 4, 9)},
        {"invoice: a Wednesday takes Tuesday's", RateRule::Invoice, Day(2026, 4, 15), Answer::Known, Day(2026, 4, 14)},
        {"day: a banking day its own", RateRule::Day, Day(2026, 4, 15), Answer::Known, Day(2026, 4, 15)},
        {"day: Good Friday, a holiday, Thursday's", RateRule::Day, Day(2026, 4, 10), Answer::Known, Day(2026, 4, 9)},
        {"day: Easter Monday, Thursday's", RateRule::Day, Day(2026, 4, 13), Answer::Known, Day(2026, 4, 9)},
        {"day: 1 June (Whit Monday), Friday's", RateRule::Day, Day(2026, 6, 1), Answer::Known, Day(2026, 5, 29)},
        {"day: a Saturday, Friday's", RateRule::Day, Day(2026, 4, 18), Answer::Known, Day(2026, 4, 17)},
        {"month-end: May ends on a Sunday", RateRule::MonthEnd, Day(2026, 5, 12), Answer::Known, Day(2026, 5, 29)},
        {"month-end: 30 November a holiday", RateRule::MonthEnd, Day(2026, 11, 2), Answer::Known, Day(2026, 11, 27)},
        {"month-end: February ends on a Saturday", RateRule::MonthEnd, Day(2026, 2, 1), Answer::Known,
         Day(2026, 2, 27)},
        {"month-end: March ends on a Tuesday", RateRule::MonthEnd, Day(2026, 3, 31), Answer::Known, Day(2026, 3, 31)},
        {"month-end: January's 31st a Saturday", RateRule::MonthEnd, Day(2026, 1, 15), Answer::Known, Day(2026, 1, 30)},
        {"month-end: December not yet", RateRule::MonthEnd, Day(2026, 12, 3), Answer::NotPublishedYet,
         Day(2026, 12, 31)},
        {"day: Monday 14 December not yet", RateRule::Day, Day(2026, 12, 14), Answer::NotPublishedYet,
         Day(2026, 12, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InvoiceAnswer answer = AnswerRule(c.rule, c.day, history);
        // Compared as int, so that a failure prints plain numbers; the days below are compared as
        // ISO text for the same reason.
        EXPECT_EQ(static_cast<int>(answer.fixing.answer), static_cast<int>(c.answer));
        EXPECT_EQ(IsoDayText(answer.fixing.fixingDay), IsoDayText(c.fixingDay));
        if (c.answer == Answer::Known) {
            // Fatal on purpose: rates[0] is read next and must exist.
            ASSERT_EQ(answer.rates.size(), 1u);
            EXPECT_EQ(answer.rates[0].published,
                      "5." + IsoDayText(c.fixingDay).substr(5, 2) + IsoDayText(c.fixingDay).substr(8, 2));
            // Age is counted from the day the rule asks for, not from the day given. For month-end
            // of 1 February that is 28 February against the fixing of the 27th, one day.
            EXPECT_FALSE(IsStale(RuleAskedDay(c.rule, c.day), answer.fixing.fixingDay));
        }
    }
}

// On a store with every fixing, no answer is stale: the calendar's own gaps, Christmas, the new
// year and Easter, are five days at most, but once.
TEST(RateRule, TheCalendarNeverMakesAStaleAnswer)
{
    std::vector<std::string> wider;
    for (long day = Day(2005, 1, 10); day <= Day(2035, 12, 31); ++day) {
        const long fixing = PreviousBankingDay(day);
        EXPECT_FALSE(IsStale(day, fixing)) << IsoDayText(day);
        EXPECT_FALSE(IsStale(day, LatestBankingDay(day))) << IsoDayText(day);
        // A gap above StaleAfterDays is collected here although the check above has just required
        // it not to be stale. IsStale therefore cannot be a bare comparison with that limit; it
        // has to allow for what the calendar explains.
        if (day - fixing > StaleAfterDays)
            wider.push_back(IsoDayText(day));
    }
    EXPECT_EQ(wider, std::vector<std::string>{"2035-05-02"}) << "Good Friday 27 April to 1 May";
    // One day more than the calendar's gap is stale even there.
    EXPECT_TRUE(IsStale(Day(2035, 5, 2), Day(2035, 4, 25)));
    // After Easter 2026 the last fixing before the 14th is Thursday the 9th, five days back and
    // accepted. The 8th makes six days, which the calendar does not account for.
    EXPECT_TRUE(IsStale(Day(2026, 4, 14), Day(2026, 4, 8)));
    EXPECT_FALSE(IsStale(Day(2026, 4, 14), Day(2026, 4, 9)));
}

TEST(RateRule, AnAnswerFromAStoreThatLacksFixingsIsStale)
{
    // The stored document says it answers for all of April and May, but lacks 16 April to 8 May.
    std::vector<long> lacking;
    // Weekends and holidays land in the list too, which changes nothing, since Stored passes over
    // them anyway.
    for (long day = Day(2026, 4, 16); day <= Day(2026, 5, 8); ++day)
        lacking.push_back(day);
    const RatesHistory history = Stored(Day(2026, 3, 1), Day(2026, 5, 29), lacking, Day(2026, 5, 29));
    struct Case {
        RateRule rule;
        long day;
        long fixingDay;
        // Empty where the answer is not stale.
        const char* text;
    };
    // The first row shows the limit: on Monday 20 April the fixing of Friday the 17th is missing,
    // but the 15th is only five days back, so nothing is said. Two days later the gap is seven.
    // The month-end row counts from 30 April, hence 15 days, and 11 May has its own fixing again.
    const Case cases[] = {
        {RateRule::Invoice, Day(2026, 4, 20), Day(2026, 4, 15), ""},
        {RateRule::Invoice, Day(2026, 4, 22), Day(2026, 4, 15),
         "the bank's fixing of 2026-04-15 is 7 days older than 2026-04-22: stored fixings are missing"},
        {RateRule::Day, Day(2026, 5, 6), Day(2026, 4, 15),
         "the bank's fixing of 2026-04-15 is 21 days older than 2026-05-06: stored fixings are missing"},
        {RateRule::Day, Day(2026, 5, 11), Day(2026, 5, 11), ""},
        {RateRule::MonthEnd, Day(2026, 4, 2), Day(2026, 4, 15),
         "the bank's fixing of 2026-04-15 is 15 days older than 2026-04-30: stored fixings are missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InvoiceAnswer answer = AnswerRule(c.rule, c.day, history);
        // The lookup still answers Known with the newest fixing it finds; that the fixing is too
        // old shows only in the separate staleness text.
        ASSERT_EQ(static_cast<int>(answer.fixing.answer), static_cast<int>(Answer::Known));
        EXPECT_EQ(IsoDayText(answer.fixing.fixingDay), IsoDayText(c.fixingDay));
        EXPECT_EQ(StaleAnswerText(RuleAskedDay(c.rule, c.day), answer.fixing.fixingDay, IsoDayText), c.text);
    }
}

}  // namespace
}  // namespace pelivar
