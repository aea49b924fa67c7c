/*
 * Checks which fixing applies to an invoice day, what its rates are, and which days are read and
 * fetched to find out. Small hand-made fixings go through History, which lays them out as dates
 * and columns, and then into AnswerInvoiceDay; the rates that come back are joined into one text
 * for comparison. The remaining tests cover the range of days, the note about the first yearly
 * documents and the labels of rates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/InvoiceAnswer.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::Day;
using Answer = ApplicableFixing::Answer;

struct StoredRate {
    const char* currency;
    int multiplier;
    const char* published;
};

// The rates may differ from one fixing to the next; a currency missing here becomes an empty cell
// in that day's row.
struct StoredFixing {
    long day;
    std::vector<StoredRate> rates;
};

// A history as the store reads it: fixings newest first, one column per currency in the
// order they are first met, the stored documents answering from the oldest fixing to the newest.
RatesHistory History(const std::vector<StoredFixing>& fixings, long newestPublished)
{
    // The fixings must be passed newest first, since nothing here sorts them.
    RatesHistory history;
    history.newestPublished = newestPublished;
    for (const StoredFixing& fixing : fixings) {
        history.dates.push_back(static_cast<double>(fixing.day));
        for (const StoredRate& rate : fixing.rates) {
            // A column is added the first time its currency is met, with the multiplier of that
            // fixing, the newest that has it. Friday's EUR and HUF therefore stand before USD,
            // which only Thursday has.
            bool known = false;
            for (const HistoryColumn& column : history.columns)
                known = known || column.currency == rate.currency;
            if (!known)
                history.columns.push_back(
                    {rate.currency, rate.multiplier, RateLabel(rate.currency, rate.multiplier), {}});
        }
    }
    // A second pass, once all columns are known, gives every column one cell per fixing, so that
    // cell i belongs to date i. USD gets an empty cell for Friday and 4.3700 for Thursday.
    for (HistoryColumn& column : history.columns) {
        for (const StoredFixing& fixing : fixings) {
            // The number beside the published text stays 0, as the checks here compare only the
            // text.
            std::optional<HistoryCell> cell;
            for (const StoredRate& rate : fixing.rates) {
                if (column.currency == rate.currency)
                    cell = HistoryCell{rate.published, 0, rate.multiplier};
            }
            column.cells.push_back(cell);
        }
    }
    // The answered span runs from the last fixing, the oldest, to the first. With no fixings there
    // is no span, and back() and front() must not be called.
    if (!fixings.empty())
        history.answered.push_back({fixings.back().day, fixings.front().day});
    return history;
}

std::string RatesText(const std::vector<InvoiceRate>& rates)
{
    std::string text;
    for (const InvoiceRate& rate : rates)
        text += (text.empty() ? "" : " ") + RateLabel(rate.currency, rate.multiplier) + "=" + rate.published;
    return text;
}

TEST(InvoiceAnswer, GivesTheApplicableFixingAndItsRatesFromWhatIsStored)
{
    // Thursday 2026-01-08 and Friday 2026-01-09 stored; Monday 2026-01-12 the bank's newest.
    const long thursday = Day(2026, 1, 8);
    const long friday = Day(2026, 1, 9);
    const long monday = Day(2026, 1, 12);
    const std::vector<StoredFixing> stored = {
        {friday, {{"EUR", 1, "5.0960"}, {"HUF", 100, "1.3250"}}},
        {thursday, {{"EUR", 1, "5.0950"}, {"USD", 1, "4.3700"}, {"HUF", 100, "1.3240"}}},
    };
    // The fixing that applies is the one before the invoice day: an invoice of Friday the 9th
    // takes Thursday's 5.0950, not Friday's own 5.0960. Friday's then serves from Saturday the
    // 10th to Monday the 12th. For Tuesday the 13th Monday's is needed: it is NotStored if the
    // bank's newest is Monday's, NotPublishedYet if that is still Friday's. The daily document
    // helps only where the missing fixing is the newest one published.
    const struct {
        const char* what;
        long day;
        long newestPublished;
        Answer answer;
        long fixingDay;
        long firstDay;
        long lastDay;
        std::string rates;
        bool dailyDocumentBringsIt;
    } cases[] = {
        {"the day after a fixing", friday, friday, Answer::Known, thursday, friday, friday,
         "EUR=5.0950 100 HUF=1.3240 USD=4.3700", false},
        {"a weekend day: Friday's fixing, and only the currencies it has", Day(2026, 1, 11), friday, Answer::Known,
         friday, Day(2026, 1, 10), monday, "EUR=5.0960 100 HUF=1.3250", false},
        {"Tuesday, with Monday's fixing out but not stored", Day(2026, 1, 13), monday, Answer::NotStored, monday, 0, 0,
         "", true},
        {"Tuesday, before Monday's fixing is out", Day(2026, 1, 13), friday, Answer::NotPublishedYet, monday, 0, 0, "",
         false},
        {"Wednesday, with Tuesday's the newest out and Monday's missing", Day(2026, 1, 14), Day(2026, 1, 13),
         Answer::NotStored, Day(2026, 1, 13), 0, 0, "", true},
        {"a day before anything stored: an older year's fixing, which the daily document does not bring",
         Day(2025, 6, 2), friday, Answer::NotStored, Day(2025, 5, 30), 0, 0, "", false},
        {"the first yearly document's first day", Day(2005, 1, 1), friday, Answer::NoStoredFixing, 0, 0, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InvoiceAnswer answer = AnswerInvoiceDay(c.day, History(stored, c.newestPublished));
        EXPECT_EQ(answer.fixing.answer, c.answer);
        EXPECT_EQ(IsoDayText(answer.fixing.fixingDay), IsoDayText(c.fixingDay));
        // The span of days is compared only for a known fixing; the zeros in the other rows stand
        // for no span.
        if (c.answer == Answer::Known) {
            EXPECT_EQ(IsoDayText(answer.fixing.firstDay), IsoDayText(c.firstDay));
            EXPECT_EQ(IsoDayText(answer.fixing.lastDay), IsoDayText(c.lastDay));
        }
        EXPECT_EQ(RatesText(answer.rates), c.rates);
        EXPECT_EQ(answer.dailyDocumentBringsIt, c.dailyDocumentBringsIt);
        // The answer carries the history it was given, whatever the outcome.
        EXPECT_EQ(answer.history.dates.size(), stored.size());
    }
}

TEST(InvoiceAnswer, ReadsAMonthBeforeTheDayAndFetchesNothingOlderThanTheFirstYearlyDocument)
{
    // In each row the days read run from 31 days before the invoice day to 10 days after it: 13
    // January gives 13 December to 23 January. Fetching ends on the same day but never begins
    // before 2005-01-01, even when the invoice day itself is earlier, as 2004-12-31 is.
    const struct {
        long day;
        const char* firstRead;
        const char* lastRead;
        const char* firstFetched;
    } cases[] = {
        {Day(2026, 1, 13), "2025-12-13", "2026-01-23", "2025-12-13"},
        {Day(2005, 1, 20), "2004-12-20", "2005-01-30", "2005-01-01"},
        {Day(2005, 1, 1), "2004-12-01", "2005-01-11", "2005-01-01"},
        {Day(2004, 12, 31), "2004-11-30", "2005-01-10", "2005-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(IsoDayText(c.day));
        EXPECT_EQ(IsoDayText(InvoiceDaysRead(c.day).first), c.firstRead);
        EXPECT_EQ(IsoDayText(InvoiceDaysRead(c.day).last), c.lastRead);
        EXPECT_EQ(IsoDayText(InvoiceDaysToFetch(c.day).first), c.firstFetched);
        EXPECT_EQ(IsoDayText(InvoiceDaysToFetch(c.day).last), c.lastRead);
    }
}

TEST(InvoiceAnswer, SaysThatNothingOlderIsToBeHadOnlyUpToTheFirstYearlyDocumentsYear)
{
    // The year decides, not the distance in days: the last day of 2005 still has the note and the
    // next day has none. The note begins with a blank, so it can follow other text directly.
    const struct {
        long day;
        const char* note;
    } cases[] = {
        {Day(2004, 3, 1), " (the bank's yearly documents begin in 2005)"},
        {Day(2005, 12, 31), " (the bank's yearly documents begin in 2005)"},
        {Day(2006, 1, 1), ""},
        {Day(2026, 1, 13), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstYearlyDocumentNote(c.day), c.note) << IsoDayText(c.day);
}

TEST(InvoiceAnswer, LabelsARateQuotedForMoreThanOneUnitWithItsMultiplier)
{
    EXPECT_EQ(RateLabel("EUR", 1), "EUR");
    EXPECT_EQ(RateLabel("HUF", 100), "100 HUF");
    EXPECT_EQ(RateLabel("JPY", 100), "100 JPY");
    EXPECT_EQ(RateLabel("XXX", 10), "10 XXX");
}

}  // namespace
}  // namespace pelivar
