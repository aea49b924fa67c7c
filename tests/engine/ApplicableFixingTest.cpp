/*
 * Tests which fixing applies to a given day and which published fixings are absent from the store.
 * The helpers turn calendar ranges into lists of stored day numbers and the spans those lists
 * answer for, and the tests pass them to FindApplicableFixing along with the newest published day.
 * The first test derives that day from a bank clock time, while the others set it directly so they
 * can place a hole between the yearly documents. A day takes the newest fixing before it, not its
 * own, so most expected ranges start the day after a fixing. Days are compared as ISO text so that
 * a failure shows dates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ApplicableFixing.h"
#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/RefreshSchedule.h"
#include "tests/support/TestSupport.h"
#include "tests/fake/FakePlatform.h"

namespace pelivar {
namespace {

using test::Day;

std::string Text(long day)
{
    return IsoDateText(static_cast<double>(day));
}

// Every banking day of the calendar from first to last, as the bank's documents list them.
std::vector<long> BankingDays(long first, long last)
{
    // The result is ascending and includes both ends when they are banking days. It is empty when
    // first is after last.
    std::vector<long> days;
    for (long day = first; day <= last; ++day) {
        if (IsBankingDay(day))
            days.push_back(day);
    }
    return days;
}

// The list is taken by value, so a row can drop a day while upToTuesday stays whole for the other
// rows.
std::vector<long> Without(std::vector<long> days, long skipped)
{
    std::erase(days, skipped);
    return days;
}

// Appends without sorting or looking for duplicates. Adding 1 December to upToTuesday puts it
// after 15 December, so the lookup is also exercised with stored days out of order.
std::vector<long> With(std::vector<long> days, long added)
{
    days.push_back(added);
    return days;
}

// What a store of these days answers for: every day from its first fixing to its newest.
std::vector<DaySpan> Through(const std::vector<long>& stored)
{
    // minmax_element returns the end iterator for an empty list, and that must not be
    // dereferenced. No stored days therefore means no answered span.
    if (stored.empty())
        return {};
    // Searches for both ends instead of using front and back, because With can leave the earliest
    // day last. The single span also covers holes inside the list, so a banking day missing there
    // counts as one on which the bank did not fix.
    const auto [first, last] = std::minmax_element(stored.begin(), stored.end());
    return {{*first, *last}};
}

using Answer = ApplicableFixing::Answer;

const char* AnswerName(Answer answer)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new Answer. The fallback text below is reached only by a value outside the four.
    switch (answer) {
    case Answer::Known:
        return "known";
    case Answer::NotPublishedYet:
        return "not published yet";
    case Answer::NotStored:
        return "not stored";
    case Answer::NoStoredFixing:
        return "no stored fixing";
    }
    return "?";
}

TEST(ApplicableFixing, ForADayOnTheBanksClock)
{
    // The two times lie on either side of 13:00, when the day's fixing comes out. Added to a whole
    // date they give a moment on the bank's clock.
    const double morning = EncodeTime(10, 0, 0);
    const double afternoon = EncodeTime(15, 0, 0);
    // Stored up to Thursday 16 April 2026, and up to Monday 14 or Tuesday 15 December 2026.
    const std::vector<long> spring = BankingDays(Day(2025, 12, 1), Day(2026, 4, 16));
    // The two lists differ only in 15 December. Asked about the 16th, the Monday list gives "not
    // published yet" at 10:00 and "not stored" at 15:00, while the Tuesday list at 15:00 gives
    // "known".
    const std::vector<long> upToMonday = BankingDays(Day(2026, 11, 2), Day(2026, 12, 14));
    const std::vector<long> upToTuesday = BankingDays(Day(2026, 11, 2), Day(2026, 12, 15));
    const double tuesday = EncodeDate(2026, 12, 15);
    const double friday = EncodeDate(2026, 12, 18);

    struct Case {
        const char* what;
        long day;
        std::vector<long> stored;
        double bankNow;
        Answer answer;
        // The fixing is also filled in for the two answers that name an absent one: it is then the
        // last banking day before the asked day. Sunday 20 December 2026 expects Friday the 18th.
        long fixing, first, last;  // first and last only when known
    };
    // A known range runs from the day after the fixing up to and including the next fixing's day.
    // With the 9th removed, the fixing of 8 December covers the 9th and 10th. With 1 December
    // added, the fixing of 27 November ends on the 1st instead of the 2nd.
    const Case cases[] = {
        {"an ordinary Tuesday", Day(2026, 3, 17), spring, EncodeDate(2026, 4, 16) + afternoon, Answer::Known,
         Day(2026, 3, 16), Day(2026, 3, 17), Day(2026, 3, 17)},
        {"a Monday takes Friday's", Day(2026, 3, 16), spring, EncodeDate(2026, 4, 16) + afternoon, Answer::Known,
         Day(2026, 3, 13), Day(2026, 3, 14), Day(2026, 3, 16)},
        {"Good Friday", Day(2026, 4, 10), spring, EncodeDate(2026, 4, 16) + afternoon, Answer::Known, Day(2026, 4, 9),
         Day(2026, 4, 10), Day(2026, 4, 14)},
        {"the Tuesday after Easter Monday", Day(2026, 4, 14), spring, EncodeDate(2026, 4, 16) + afternoon,
         Answer::Known, Day(2026, 4, 9), Day(2026, 4, 10), Day(2026, 4, 14)},
        {"the day after that Tuesday", Day(2026, 4, 15), spring, EncodeDate(2026, 4, 16) + afternoon, Answer::Known,
         Day(2026, 4, 14), Day(2026, 4, 15), Day(2026, 4, 15)},
        {"1 January takes 31 December's", Day(2026, 1, 1), spring, EncodeDate(2026, 4, 16) + afternoon, Answer::Known,
         Day(2025, 12, 31), Day(2026, 1, 1), Day(2026, 1, 5)},
        // Tuesday's invoices take Monday's fixing, before and after Tuesday's comes out.
        {"today before 13:00", Day(2026, 12, 15), upToMonday, tuesday + morning, Answer::Known, Day(2026, 12, 14),
         Day(2026, 12, 15), Day(2026, 12, 15)},
        {"today after 13:00", Day(2026, 12, 15), upToTuesday, tuesday + afternoon, Answer::Known, Day(2026, 12, 14),
         Day(2026, 12, 15), Day(2026, 12, 15)},
        {"tomorrow before 13:00", Day(2026, 12, 16), upToMonday, tuesday + morning, Answer::NotPublishedYet,
         Day(2026, 12, 15), 0, 0},
        {"tomorrow after 13:00", Day(2026, 12, 16), upToTuesday, tuesday + afternoon, Answer::Known, Day(2026, 12, 15),
         Day(2026, 12, 16), Day(2026, 12, 16)},
        {"tomorrow after 13:00, not stored yet", Day(2026, 12, 16), upToMonday, tuesday + afternoon, Answer::NotStored,
         Day(2026, 12, 15), 0, 0},
        {"beyond the next banking day", Day(2026, 12, 18), upToTuesday, tuesday + afternoon, Answer::NotPublishedYet,
         Day(2026, 12, 17), 0, 0},
        {"a weekend ahead", Day(2026, 12, 20), upToTuesday, tuesday + afternoon, Answer::NotPublishedYet,
         Day(2026, 12, 18), 0, 0},
        {"next year", Day(2027, 6, 1), upToTuesday, tuesday + afternoon, Answer::NotPublishedYet, Day(2027, 5, 31), 0,
         0},
        {"Friday's fixing covers Monday", Day(2026, 12, 21), BankingDays(Day(2026, 12, 1), Day(2026, 12, 18)),
         friday + afternoon, Answer::Known, Day(2026, 12, 18), Day(2026, 12, 19), Day(2026, 12, 21)},
        {"before the first stored fixing", Day(2005, 1, 3), BankingDays(Day(2005, 1, 3), Day(2005, 3, 1)),
         tuesday + afternoon, Answer::NoStoredFixing, 0, 0, 0},
        {"the day after the first stored fixing", Day(2005, 1, 4), BankingDays(Day(2005, 1, 3), Day(2005, 3, 1)),
         tuesday + afternoon, Answer::Known, Day(2005, 1, 3), Day(2005, 1, 4), Day(2005, 1, 4)},
        {"nothing stored, a past day",
         Day(2026, 12, 1),
         {},
         tuesday + afternoon,
         Answer::NotStored,
         Day(2026, 11, 27),
         0,
         0},
        {"nothing stored, a future day",
         Day(2026, 12, 17),
         {},
         tuesday + afternoon,
         Answer::NotPublishedYet,
         Day(2026, 12, 16),
         0,
         0},
        // The bank skipped Wednesday 9 December: Tuesday's fixing held through Thursday.
        {"a skipped banking day", Day(2026, 12, 9), Without(upToTuesday, Day(2026, 12, 9)), tuesday + afternoon,
         Answer::Known, Day(2026, 12, 8), Day(2026, 12, 9), Day(2026, 12, 10)},
        {"the day after a skipped banking day", Day(2026, 12, 10), Without(upToTuesday, Day(2026, 12, 9)),
         tuesday + afternoon, Answer::Known, Day(2026, 12, 8), Day(2026, 12, 9), Day(2026, 12, 10)},
        // And one it published on a day the calendar calls a holiday.
        {"a fixing on a holiday", Day(2026, 12, 2), With(upToTuesday, Day(2026, 12, 1)), tuesday + afternoon,
         Answer::Known, Day(2026, 12, 1), Day(2026, 12, 2), Day(2026, 12, 2)},
        {"that holiday itself", Day(2026, 12, 1), With(upToTuesday, Day(2026, 12, 1)), tuesday + afternoon,
         Answer::Known, Day(2026, 11, 27), Day(2026, 11, 28), Day(2026, 12, 1)},
        // Stored data that stop on Tuesday 8 December, a week ago.
        {"stale, within what is stored", Day(2026, 12, 9), BankingDays(Day(2026, 11, 2), Day(2026, 12, 8)),
         tuesday + afternoon, Answer::Known, Day(2026, 12, 8), Day(2026, 12, 9), Day(2026, 12, 9)},
        {"stale, past what is stored", Day(2026, 12, 14), BankingDays(Day(2026, 11, 2), Day(2026, 12, 8)),
         tuesday + afternoon, Answer::NotStored, Day(2026, 12, 11), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock enters only through NewestPublishedFixing; the lookup itself gets plain day
        // numbers and spans.
        const ApplicableFixing found =
            FindApplicableFixing(c.day, c.stored, Through(c.stored), NewestPublishedFixing(c.bankNow));
        // Comparing names instead of enumerators makes a failure print words.
        EXPECT_STREQ(AnswerName(found.answer), AnswerName(c.answer));
        // Nothing precedes the asked day in the store here, so the row's zeros are placeholders
        // and are not compared.
        if (c.answer == Answer::NoStoredFixing)
            continue;
        EXPECT_EQ(Text(found.fixingDay), Text(c.fixing));
        if (c.answer != Answer::Known)
            continue;
        EXPECT_EQ(Text(found.firstDay), Text(c.first));
        EXPECT_EQ(Text(found.lastDay), Text(c.last));
        // Whatever the table says, a known range has to contain the day that was asked about.
        EXPECT_LE(found.firstDay, c.day);
        EXPECT_GE(found.lastDay, c.day);
    }
}

// At the turn of the year: the yearly document of 2026 fetched on Monday 28 December, after that
// day's fixing, answers for no day after it; the bank fixed on 29, 30 and 31 December.
TEST(ApplicableFixing, NoOlderFixingStandsInPastWhatTheDocumentsAnswerFor)
{
    const long fetched = Day(2026, 12, 28);
    // Later days are appended, so this list stays ascending. It lacks 29, 30 and 31 December.
    const std::vector<long> stored =
        With(With(BankingDays(Day(2026, 11, 2), fetched), Day(2027, 1, 4)), Day(2027, 1, 5));
    // Written out by hand, because Through would give one span from 2 November to 5 January and
    // hide the hole of 29 to 31 December. That hole is what separates "the bank did not fix" from
    // "nobody knows".
    const std::vector<DaySpan> answered = {{Day(2026, 1, 1), fetched}, {Day(2027, 1, 1), Day(2027, 1, 5)}};
    const long published = Day(2027, 1, 5);
    struct Case {
        long day;
        Answer answer;
        long fixing, first, last;
    };
    // 29 December is known although it lies outside the spans, since it needs only the fixing of
    // the 28th. 4 January needs a fixing from inside the hole, so the answer is "not stored",
    // naming the 31st, instead of falling back to the 28th. The fixing of 5 January lasts to the
    // 8th because the 6th and 7th are holidays.
    const Case cases[] = {
        {Day(2026, 12, 28), Answer::Known, Day(2026, 12, 24), Day(2026, 12, 25), Day(2026, 12, 28)},
        {Day(2026, 12, 29), Answer::Known, fetched, Day(2026, 12, 29), Day(2026, 12, 29)},
        {Day(2026, 12, 30), Answer::NotStored, Day(2026, 12, 29), 0, 0},
        {Day(2027, 1, 4), Answer::NotStored, Day(2026, 12, 31), 0, 0},
        {Day(2027, 1, 5), Answer::Known, Day(2027, 1, 4), Day(2027, 1, 5), Day(2027, 1, 5)},
        {Day(2027, 1, 6), Answer::Known, Day(2027, 1, 5), Day(2027, 1, 6), Day(2027, 1, 8)},
        {Day(2027, 1, 9), Answer::NotPublishedYet, Day(2027, 1, 8), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.day));
        const ApplicableFixing found = FindApplicableFixing(c.day, stored, answered, published);
        EXPECT_STREQ(AnswerName(found.answer), AnswerName(c.answer));
        EXPECT_EQ(Text(found.fixingDay), Text(c.fixing));
        // Unlike the first test, this one compares the range for every row, so an answer other
        // than known must leave both ends at 0.
        EXPECT_EQ(Text(found.firstDay), Text(c.first));
        EXPECT_EQ(Text(found.lastDay), Text(c.last));
    }

    // Once the year's document is complete, the data are right again: a bank that skipped
    // 31 December leaves the fixing of the 30th for the days up to the year's first.
    const std::vector<long> skipped =
        With(With(BankingDays(Day(2026, 11, 2), Day(2026, 12, 30)), Day(2027, 1, 4)), Day(2027, 1, 5));
    // One unbroken span now covers 31 December, so its absence means the bank skipped it. The
    // fixing of the 30th then holds until 4 January, the next stored fixing's day.
    const ApplicableFixing held =
        FindApplicableFixing(Day(2027, 1, 4), skipped, {{Day(2026, 1, 1), Day(2027, 1, 5)}}, published);
    EXPECT_STREQ(AnswerName(held.answer), AnswerName(Answer::Known));
    EXPECT_EQ(Text(held.fixingDay), "2026-12-30");
    EXPECT_EQ(Text(held.lastDay), "2027-01-04");
}

TEST(ApplicableFixing, MissingFixingsAreThePublishedOnesNotStored)
{
    // Inserting each later day at the front leaves the dates newest first, the reverse of the
    // lists used above.
    RatesHistory history;
    for (const long day : BankingDays(Day(2026, 12, 1), Day(2026, 12, 28)))
        history.dates.insert(history.dates.begin(), static_cast<double>(day));
    history.dates.insert(history.dates.begin(), static_cast<double>(Day(2027, 1, 4)));
    history.answered = {{Day(2026, 1, 1), Day(2026, 12, 28)}, {Day(2027, 1, 1), Day(2027, 1, 4)}};
    history.newestPublished = Day(2027, 1, 5);
    // 1 December and 1 January are holidays and are not reported. The three adjacent days without
    // a fixing come back as one span, not three.
    const std::vector<DaySpan> missing = MissingFixings(history, Day(2026, 12, 1), Day(2027, 1, 4));
    // Stops the test before the indexing below could read past an empty result.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(Text(missing[0].first), "2026-12-29");
    EXPECT_EQ(Text(missing[0].last), "2026-12-31");
    // 4 January is stored and 6 January lies past the newest published fixing, so only the 5th
    // remains, as a span whose two ends are equal.
    const std::vector<DaySpan> today = MissingFixings(history, Day(2027, 1, 1), Day(2027, 1, 6));
    ASSERT_EQ(today.size(), 1u) << "today's fixing is out, but not stored yet";
    EXPECT_EQ(Text(today[0].first), "2027-01-05");
    EXPECT_EQ(Text(today[0].last), "2027-01-05");
    // Moving only the newest published day back to the 4th empties the result: a fixing that is
    // not out yet is not missing.
    history.newestPublished = Day(2027, 1, 4);
    EXPECT_TRUE(MissingFixings(history, Day(2027, 1, 1), Day(2027, 1, 6)).empty()) << "before 13:00";
}

}  // namespace
}  // namespace pelivar
