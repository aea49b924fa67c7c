// When an automatic fetch is due: the refresh time, the bank's calendar and publication hour,
// and the pacing after an attempt that brought nothing newer.

#include <gtest/gtest.h>

#include <optional>

#include "engine/DateTime.h"
#include "tests/support/TestSupport.h"
#include "engine/RefreshSchedule.h"

namespace pelivar {
namespace {

// A moment is a day number plus a fraction of a day. Seconds are zero, so At(..., 13, 30) lies two
// seconds before the default refresh time of 13:30:02.
double At(int year, int month, int day, int hour, int minute = 0)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0);
}

using test::Day;

// The time is on the bank's clock. With newer and failed both false, the attempt reached the bank
// and found nothing newer, which is the one outcome that holds back the next fetch.
RefreshAttempt Attempt(double bankTime, bool newer, bool failed = false)
{
    return {bankTime, newer, failed};
}

struct Case {
    const char* name;
    double now;                  // local time; the bank's is the same unless bankNow is set
    std::optional<long> stored;  // the stored document's day
    std::optional<RefreshAttempt> last;
    bool due;
    // Zero means the bank's clock shows the same as now. This member and the next have defaults
    // and stand last, so that most rows can leave them out.
    double bankNow = 0;
    double refreshTime = EncodeTime(13, 30, 2);
};

TEST(RefreshSchedule, DecidesFromTheCalendarTheRefreshTimeAndTheLastAttempt)
{
    // An empty store is always due, even before the refresh time or a minute after a failure.
    // Otherwise the refresh time must have passed here, 13:00 must have passed at the bank, and a
    // newer fixing must be possible. On a banking day a look at 13:35 that found nothing holds off
    // 13:40 but not 13:45; on a weekday holiday one such look is enough for the day. Failed looks,
    // looks that brought something and looks dated in the future hold nothing back.
    const Case cases[] = {
        {"nothing stored, in the morning", At(2026, 12, 15, 9), std::nullopt, std::nullopt, true},
        {"nothing stored, on a Sunday", At(2026, 12, 20, 9), std::nullopt, std::nullopt, true},
        {"nothing stored, right after a failure", At(2026, 12, 15, 9), std::nullopt,
         Attempt(At(2026, 12, 15, 8, 59), false, true), true},
        {"Tuesday afternoon, Monday's stored", At(2026, 12, 15, 14), Day(2026, 12, 14), std::nullopt, true},
        {"Tuesday before the refresh time", At(2026, 12, 15, 13, 30), Day(2026, 12, 14), std::nullopt, false},
        {"Tuesday's stored", At(2026, 12, 15, 20), Day(2026, 12, 15), std::nullopt, false},
        {"a date ahead of today", At(2026, 12, 15, 20), Day(2026, 12, 16), std::nullopt, false},
        {"Saturday, Friday's stored", At(2026, 12, 19, 15), Day(2026, 12, 18), std::nullopt, false},
        {"Sunday, Friday's stored", At(2026, 12, 20, 19), Day(2026, 12, 18), std::nullopt, false},
        {"Sunday, Thursday's stored", At(2026, 12, 20, 19), Day(2026, 12, 17), std::nullopt, true},
        {"Monday, Friday's stored", At(2026, 12, 21, 14), Day(2026, 12, 18), std::nullopt, true},
        {"Christmas (a Friday), Thursday's stored", At(2026, 12, 25, 15), Day(2026, 12, 24), std::nullopt, true},
        {"Christmas, already looked today", At(2026, 12, 25, 17), Day(2026, 12, 24),
         Attempt(At(2026, 12, 25, 15), false), false},
        {"Christmas, the look failed", At(2026, 12, 25, 17), Day(2026, 12, 24),
         Attempt(At(2026, 12, 25, 15), false, true), true},
        {"Saturday after Christmas", At(2026, 12, 26, 17), Day(2026, 12, 24), std::nullopt, false},
        {"Easter Monday, Thursday's stored", At(2026, 4, 13, 15), Day(2026, 4, 9), std::nullopt, true},
        {"Easter Monday, looked at 14:00", At(2026, 4, 13, 15), Day(2026, 4, 9), Attempt(At(2026, 4, 13, 14), false),
         false},
        {"Easter Monday, a holiday before 13:00", At(2026, 4, 13, 12), Day(2026, 4, 9), std::nullopt, false, 0,
         EncodeTime(9, 0, 0)},
        {"refresh time 9:00, before the bank publishes", At(2026, 12, 15, 12, 59), Day(2026, 12, 14), std::nullopt,
         false, 0, EncodeTime(9, 0, 0)},
        {"refresh time 9:00, after 13:00", At(2026, 12, 15, 13, 1), Day(2026, 12, 14), std::nullopt, true, 0,
         EncodeTime(9, 0, 0)},
        {"late fixing, last look 5 minutes ago", At(2026, 12, 15, 13, 40), Day(2026, 12, 14),
         Attempt(At(2026, 12, 15, 13, 35), false), false},
        {"late fixing, last look 10 minutes ago", At(2026, 12, 15, 13, 45), Day(2026, 12, 14),
         Attempt(At(2026, 12, 15, 13, 35), false), true},
        {"the last look failed a minute ago", At(2026, 12, 15, 13, 40), Day(2026, 12, 14),
         Attempt(At(2026, 12, 15, 13, 39), false, true), true},
        {"the last look brought yesterday's new rates", At(2026, 12, 15, 13, 40), Day(2026, 12, 14),
         Attempt(At(2026, 12, 15, 13, 39), true), true},
        {"a last look in the future (clock set back)", At(2026, 12, 15, 13, 40), Day(2026, 12, 14),
         Attempt(At(2026, 12, 15, 18), false), true},
        {"late evening here, already tomorrow in Bucharest", At(2026, 12, 15, 23, 30), Day(2026, 12, 15), std::nullopt,
         false, At(2026, 12, 16, 1, 30)},
        {"after 13:00 in Bucharest, before the refresh time here", At(2026, 12, 16, 12), Day(2026, 12, 15),
         std::nullopt, false, At(2026, 12, 16, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshSituation situation;
        situation.now = c.now;
        // The two clocks are kept apart because the refresh time is judged by the local one and
        // publication by the bank's. With 12:00 here and 14:00 there the fixing may be out, yet
        // the fetch still waits for 13:30:02 here.
        situation.bankNow = c.bankNow != 0 ? c.bankNow : c.now;
        situation.refreshTime = c.refreshTime;
        situation.storedDay = c.stored;
        situation.last = c.last;
        EXPECT_EQ(AutomaticFetchDue(situation), c.due);
    }
}

// Only the times of day count, to the millisecond: the day a refresh time was saved on and the
// hair a stored 13:30:02 lies off its exact value change nothing.
TEST(RefreshSchedule, TheRefreshTimeComesAtItsTimeOfDayExactly)
{
    // The 2020 date is ballast: a comparison of whole values would call every moment of 2026 late
    // enough and every moment of 2019 too early.
    const double refresh = EncodeDate(2020, 3, 1) + EncodeTime(13, 30, 2);
    // 1.0 / 86400000 is one millisecond as a fraction of a day, so the second row stands at
    // 13:30:01.999 and must still be refused.
    const struct {
        const char* what;
        double now;
        bool come;
    } cases[] = {
        {"a second before", At(2026, 12, 15, 13, 30) + EncodeTime(0, 0, 1), false},
        {"a millisecond before", At(2026, 12, 15, 13, 30) + EncodeTime(0, 0, 2, 0) - 1.0 / 86400000, false},
        {"at the second", At(2026, 12, 15, 13, 30) + EncodeTime(0, 0, 2), true},
        {"later that day", At(2026, 12, 15, 23, 59), true},
        {"just after midnight", At(2026, 12, 16, 0, 0), false},
        {"on a day before the one it was saved on", At(2019, 1, 1, 14), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefreshTimeHasCome(refresh, c.now), c.come) << c.what;
        // 1e-9 of a day is about 0.09 milliseconds. An offset that small must vanish in rounding,
        // or "at the second" would come out as too early.
        EXPECT_EQ(RefreshTimeHasCome(refresh + 1e-9, c.now), c.come) << c.what << ", a hair later";
    }
    // A refresh time of midnight has come from the first moment of the day, since equality counts
    // as come.
    EXPECT_TRUE(RefreshTimeHasCome(EncodeTime(0, 0, 0), At(2026, 12, 16, 0, 0)));
}

TEST(RefreshSchedule, NewestPublishedFixingWaitsForOnePmOnBankingDays)
{
    // One minute before 13:00 the newest is still Monday's; at 13:00 sharp it is Tuesday's own.
    EXPECT_EQ(NewestPublishedFixing(At(2026, 12, 15, 12, 59)), Day(2026, 12, 14));
    EXPECT_EQ(NewestPublishedFixing(At(2026, 12, 15, 13)), Day(2026, 12, 15));
    EXPECT_EQ(NewestPublishedFixing(At(2026, 12, 21, 9)), Day(2026, 12, 18));  // Monday morning
    EXPECT_EQ(NewestPublishedFixing(At(2027, 1, 4, 9)), Day(2026, 12, 31));    // 1 January a Friday
    // Noon on Tuesday the 14th is before publication, and the walk back passes Easter Monday, the
    // weekend and Good Friday before it reaches Thursday the 9th.
    EXPECT_EQ(NewestPublishedFixing(At(2026, 4, 14, 12)), Day(2026, 4, 9));    // after Easter
}

TEST(RefreshSchedule, TodaysFixingIsOutUnlessTheLastAttemptJustFoundTheBankLate)
{
    // A Tuesday, twenty minutes after publication is expected, so the 15th is the answer unless
    // the last attempt speaks against it.
    const double now = At(2026, 12, 15, 13, 20);
    struct Case {
        const char* name;
        std::optional<RefreshAttempt> last;
        long out;
    };
    // Only a look that reached the bank today after 13:00, found nothing newer and is still recent
    // moves the answer back to the 14th. At 13:15 it is five minutes old and counts; at 13:10 it
    // is ten and a new look is due. The look of 12:58 came before publication and proves nothing
    // about lateness.
    const Case cases[] = {
        {"no attempt", std::nullopt, Day(2026, 12, 15)},
        {"found late 5 minutes ago", Attempt(At(2026, 12, 15, 13, 15), false), Day(2026, 12, 14)},
        {"found late 10 minutes ago: it is due again", Attempt(At(2026, 12, 15, 13, 10), false), Day(2026, 12, 15)},
        {"brought it", Attempt(At(2026, 12, 15, 13, 15), true), Day(2026, 12, 15)},
        {"failed", Attempt(At(2026, 12, 15, 13, 15), false, true), Day(2026, 12, 15)},
        {"before 13:00", Attempt(At(2026, 12, 15, 12, 58), false), Day(2026, 12, 15)},
        {"yesterday", Attempt(At(2026, 12, 14, 13, 15), false), Day(2026, 12, 15)},
        {"a clock set back", Attempt(At(2026, 12, 15, 13, 25), false), Day(2026, 12, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NewestFixingOut(now, c.last), c.out);
    }
    // Were the late look counted here as well, the answer would slip back from Friday to Thursday.
    EXPECT_EQ(NewestFixingOut(At(2026, 12, 19, 13, 20), Attempt(At(2026, 12, 19, 13, 15), false)), Day(2026, 12, 18))
        << "a Saturday has no fixing of its own to be late with";
}

}  // namespace
}  // namespace pelivar
