// Average rates on tables: exact means, the bank's method for a year, the period so far, and
// the answers for a period with nothing or too little stored.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/RateAverage.h"
#include "engine/RomanianNumber.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::Day;
using Answer = RateAverage::Answer;

// The exact mean as text, by the same rounding the averages use. The texts must be valid published
// values, as the parsed result is dereferenced unchecked. An empty list has no mean and gives
// "(none)".
std::string Mean(const std::vector<const char*>& published)
{
    std::vector<ExactDecimal> values;
    for (const char* text : published)
        values.push_back(*ParsePublishedValue(text));
    const std::optional<ExactDecimal> mean = RoundedMean(values, AverageDecimals);
    return mean ? PointText(*mean) : "(none)";
}

// The mean in binary floating point, as a spreadsheet would work it out.
std::string FloatMean(const std::vector<const char*>& published)
{
    // Neither 4.0009 nor most other decimals have an exact binary form, so a mean that should lie
    // on a half can land just below it and be rounded down. An empty list would divide by zero; it
    // is called here with two values.
    double sum = 0;
    for (const char* text : published)
        sum += std::stod(text);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::round(sum / static_cast<double>(published.size()) * 10000) / 10000);
    return text;
}

TEST(RateAverage, MeansAreExactAndRoundHalfAwayFromZero)
{
    struct Case {
        std::vector<const char*> published;
        const char* mean;
        // False claims nothing about the binary mean: it is simply not compared for that case.
        bool floatRoundsWrongly;  // the binary mean lands below the half
    };
    // 4.0009 and 4.0010 add up to 8.0019, half of which is 4.00095: exactly on a half, so it goes
    // up to 4.0010. With three values 5.0000333 goes down and 5.0000666 goes up. Values with fewer
    // decimals still give four, as 5 and 4.5 do with 4.7500.
    const Case cases[] = {
        {{"4.0009", "4.0010"}, "4.0010", true},             // 4.00095
        {{"4.0017", "4.0018"}, "4.0018", true},             // 4.00175
        {{"4.8765", "4.8766"}, "4.8766", false},            // 4.87655
        {{"4.9751", "4.9752"}, "4.9752", false},            // 4.97515
        {{"1.0001", "1.0002"}, "1.0002", false},            // 1.00015
        {{"5.0000", "5.0000", "5.0001"}, "5.0000", false},  // 5.0000333...
        {{"5.0000", "5.0001", "5.0001"}, "5.0001", false},  // 5.0000666...
        {{"0.0001", "0.0000"}, "0.0001", false},            // 0.00005
        {{"4.9315"}, "4.9315", false},                      // one fixing: itself
        {{"612.4563", "612.4564"}, "612.4564", false},
        {{"5", "4.5"}, "4.7500", false},  // other scales: four decimals still
        {{}, "(none)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mean);
        EXPECT_EQ(Mean(c.published), c.mean);
        // Makes sure that the flagged cases really tell the two methods apart; without it they
        // could pass with a floating-point mean as well.
        if (c.floatRoundsWrongly) {
            EXPECT_NE(FloatMean(c.published), c.mean) << "a case binary floating point gets right proves nothing";
        }
    }
}

// One day of the bank's rates as a test writes it down. The pairs hold bare pointers, so the texts
// must outlive the fixing, which string literals do.
struct Fixing {
    long day;
    std::vector<std::pair<const char*, const char*>> rates;  // currency, value
    int hufMultiplier = 100;
};

// A history as the store reads it: newest first, the documents answering for answered.
RatesHistory History(std::vector<Fixing> fixings, std::vector<DaySpan> answered, long newestPublished)
{
    // The list is a copy, so sorting leaves the caller's order alone. Tests may give their fixings
    // oldest first; the columns below depend on the newest being first.
    std::sort(fixings.begin(), fixings.end(), [](const Fixing& a, const Fixing& b) { return a.day > b.day; });
    RatesHistory history;
    history.answered = std::move(answered);
    history.newestPublished = newestPublished;
    for (const Fixing& fixing : fixings) {
        history.dates.push_back(static_cast<double>(fixing.day));
        for (const auto& [currency, value] : fixing.rates) {
            // A currency gets its column at the first fixing that has it, and the later ones find
            // it there. A currency missing from the newest fixing thus still gets a column.
            if (std::none_of(history.columns.begin(), history.columns.end(),
                             [&](const HistoryColumn& column) { return column.currency == currency; })) {
                // Since the newest fixing comes first, the column takes the newest multiplier. The
                // cells keep the multiplier of their own day, which is how a change between two
                // days remains visible.
                const int multiplier = std::string(currency) == "HUF" ? fixing.hufMultiplier : 1;
                history.columns.push_back({currency, multiplier, RateLabel(currency, multiplier), {}});
            }
        }
    }
    // A second pass, once all the columns are known: filling them in the first would leave a
    // currency that first turns up in an older fixing without cells for the newer ones.
    for (HistoryColumn& column : history.columns) {
        for (const Fixing& fixing : fixings) {
            std::optional<HistoryCell> cell;
            for (const auto& [currency, value] : fixing.rates) {
                if (column.currency == currency)
                    cell =
                        HistoryCell{value, std::stod(value), currency == std::string("HUF") ? fixing.hufMultiplier : 1};
            }
            // Added even when empty, so that cell i of each column belongs to date i. Skipping the
            // gaps would shift the values to the wrong days.
            column.cells.push_back(cell);
        }
    }
    return history;
}

// A fixing on every banking day of first..last, each with the rates value(day) gives.
std::vector<Fixing> EveryBankingDay(long first, long last,
                                    const std::function<std::vector<std::pair<const char*, const char*>>(long)>& value)
{
    std::vector<Fixing> fixings;
    // Both ends are included. Weekends and holidays get no fixing, so the number of fixings
    // follows from the calendar and not from the length of the span.
    for (long day = first; day <= last; ++day) {
        if (IsBankingDay(day))
            fixings.push_back({day, value(day)});
    }
    return fixings;
}

// Puts the rates on one line so that a single comparison checks currencies, order, values and
// counts: "EUR=5.0961/20" is a mean of 5.0961 from 20 values. The count is of fixings for a month
// and of months for a year.
std::string Rates(const RateAverage& average)
{
    std::string text;
    for (const AverageRate& rate : average.rates)
        text += (text.empty() ? "" : " ") + RateLabel(rate.currency, rate.multiplier) + "=" + PointText(rate.value) +
                "/" + std::to_string(rate.count);
    return text;
}

// Lets a failed check print the name of the answer instead of a number. The names are compared as
// text, so each needs its own.
const char* AnswerName(Answer answer)
{
    // Without a default branch a compiler can warn when an answer is added and not named here;
    // until then it comes out as "?".
    switch (answer) {
    case Answer::Known:
        return "Known";
    case Answer::Future:
        return "Future";
    case Answer::NoStoredFixing:
        return "NoStoredFixing";
    case Answer::Missing:
        return "Missing";
    }
    return "?";
}

TEST(RateAverage, AMonthIsTheMeanOfItsFixings)
{
    // November 2026: 30 November and 1 December are holidays; 2 to 27 November are banking days.
    const long today = Day(2027, 1, 4);
    const DaySpan year2026{Day(2026, 1, 1), Day(2026, 12, 31)};
    // The value changes with the parity of the day number. A week has three days of one parity and
    // two of the other, and the next week the reverse, so the four weeks of November give ten of
    // each.
    const auto alternate = [](long day) -> std::vector<std::pair<const char*, const char*>> {
        return {{"EUR", day % 2 == 0 ? "5.0960" : "5.0961"}, {"HUF", "1.3420"}};
    };
    const RatesHistory november =
        History(EveryBankingDay(Day(2026, 11, 1), Day(2026, 11, 30), alternate), {year2026}, today);
    // Today is in January, after the month, so the average counts as ended; firstFixing and
    // lastFixing are days that have a fixing, not the first and last of the month.
    RateAverage average = AverageOfMonth(2026, 11, november, today);
    ASSERT_STREQ(AnswerName(average.answer), "Known");
    EXPECT_TRUE(average.ended);
    EXPECT_EQ(average.fixings, 20);
    EXPECT_EQ(IsoDayText(average.firstFixing), "2026-11-02");
    EXPECT_EQ(IsoDayText(average.lastFixing), "2026-11-27");
    // Ten of each: 5.09605, half away from zero.
    EXPECT_EQ(Rates(average), "EUR=5.0961/20 100 HUF=1.3420/20");

    // A month the bank fixed once in (the stored document answers for the rest).
    const RatesHistory once = History({{Day(2026, 2, 16), {{"EUR", "4.9800"}}}}, {year2026}, today);
    average = AverageOfMonth(2026, 2, once, today);
    ASSERT_STREQ(AnswerName(average.answer), "Known");
    EXPECT_EQ(Rates(average), "EUR=4.9800/1");
}

TEST(RateAverage, TheMonthSoFarAndTheAnswersWithoutAMean)
{
    // Monday 14 December 2026, after the fixing: stored up to that day.
    const long today = Day(2026, 12, 14);
    // A fixing stands at 5.1000 when its day number divides by three and at 5.1003 otherwise. The
    // mean is not checked here, only which days it covers.
    const auto rising = [](long day) -> std::vector<std::pair<const char*, const char*>> {
        return {{"EUR", day % 3 == 0 ? "5.1000" : "5.1003"}};
    };
    const std::vector<Fixing> december = EveryBankingDay(Day(2026, 12, 1), today, rising);
    const RatesHistory stored = History(december, {{Day(2026, 1, 1), today}}, today);
    const RateAverage soFar = AverageOfMonth(2026, 12, stored, today);
    ASSERT_STREQ(AnswerName(soFar.answer), "Known");
    EXPECT_FALSE(soFar.ended);
    EXPECT_EQ(soFar.fixings, 9) << "2 to 14 December, 1 December a holiday";
    EXPECT_EQ(IsoDayText(soFar.lastFixing), "2026-12-14");

    struct Case {
        const char* what;
        int year;
        int month;
        RatesHistory history;
        Answer answer;
    };
    // Stored without the documents answering for 8 December: the calendar expects its fixing.
    std::vector<Fixing> holed = december;
    // 8 December 2026 is a Tuesday and no holiday, so the gap cannot be explained by the calendar.
    std::erase_if(holed, [](const Fixing& f) { return f.day == Day(2026, 12, 8); });
    // The last two cases have the same fixings and differ in the span the documents answer for.
    // Outside such a span a banking day without a fixing is a gap and there is no mean; inside it
    // the bank is known to have skipped the day, and the mean is made of the rest.
    const Case cases[] = {
        {"a month that has not begun", 2027, 1, stored, Answer::Future},
        {"a month with nothing stored", 2026, 10, stored, Answer::NoStoredFixing},
        {"a month before anything is stored", 2004, 12, History({}, {}, today), Answer::NoStoredFixing},
        {"a fixing the calendar expects is missing", 2026, 12, History(holed, {}, today), Answer::Missing},
        {"the bank skipped a day the documents answer for", 2026, 12, History(holed, {{Day(2026, 1, 1), today}}, today),
         Answer::Known},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RateAverage average = AverageOfMonth(c.year, c.month, c.history, today);
        EXPECT_STREQ(AnswerName(average.answer), AnswerName(c.answer));
        // A period without a known answer must carry no rates, so that a mean of partial data
        // cannot be shown by mistake.
        EXPECT_EQ(average.rates.empty(), c.answer != Answer::Known);
    }
    const RateAverage holes = AverageOfMonth(2026, 12, History(holed, {}, today), today);
    // The missing days come as spans, and a single day is a span of its own. The ASSERT stops the
    // test before an empty list is indexed.
    ASSERT_EQ(holes.missing.size(), 1u);
    EXPECT_EQ(IsoDayText(holes.missing[0].first), "2026-12-08");
}

TEST(RateAverage, AYearIsTheMeanOfItsMonthlyAverages)
{
    const long today = Day(2027, 1, 4);
    // 2025: January at 5.0000, every other month at 4.0000. January has fewer fixings (1, 2, 6, 7
    // and 24 January are holidays), so the mean of all days differs from the bank's.
    const auto rates = [](long day) -> std::vector<std::pair<const char*, const char*>> {
        return {{"EUR", DecodeDay(day).month == 1 ? "5.0000" : "4.0000"}};
    };
    const std::vector<Fixing> fixings = EveryBankingDay(Day(2025, 1, 1), Day(2025, 12, 31), rates);
    const RatesHistory year = History(fixings, {{Day(2025, 1, 1), Day(2025, 12, 31)}}, today);
    const RateAverage average = AverageOfYear(2025, year, today);
    ASSERT_STREQ(AnswerName(average.answer), "Known");
    EXPECT_TRUE(average.ended);
    EXPECT_EQ(average.firstMonth, 1);
    EXPECT_EQ(average.lastMonth, 12);
    // The count is 12, the months, not the number of fixings: each month weighs the same however
    // many banking days it has.
    EXPECT_EQ(Rates(average), "EUR=4.0833/12") << "(5 + 11 × 4) / 12";

    std::vector<const char*> everyDay;
    // The plain mean of the same fixings, to prove that the data tells the two methods apart.
    // January has 18 of its 23 weekdays left, and 4 + 18 / n would be 4.0833 only with about 216
    // fixings in the year, fewer than it has.
    for (const Fixing& fixing : fixings)
        everyDay.push_back(fixing.rates[0].second);
    EXPECT_NE(Mean(everyDay), "4.0833") << "the mean of all days is another number: " << Mean(everyDay);
}

// The monthly averages enter as the bank publishes them, rounded to four decimals: six months of
// 4.00005 (4.0001 as published) and six of 4.0000 make 4.00005 again, 4.0001; the unrounded
// months would make 4.000025, 4.0000.
TEST(RateAverage, AYearTakesTheMonthlyAveragesAsPublished)
{
    const long today = Day(2027, 1, 4);
    std::vector<Fixing> fixings;
    // Two fixings a month are enough, as the documents answer for the whole year and the other
    // days are not taken as missing. Some of these dates are weekends, such as 15 and 16 February;
    // stored fixings count whatever the calendar says.
    for (int month = 1; month <= 12; ++month) {
        fixings.push_back({Day(2025, month, 15), {{"EUR", "4.0000"}}});
        fixings.push_back({Day(2025, month, 16), {{"EUR", month <= 6 ? "4.0001" : "4.0000"}}});
    }
    const RateAverage average =
        AverageOfYear(2025, History(fixings, {{Day(2025, 1, 1), Day(2025, 12, 31)}}, today), today);
    ASSERT_STREQ(AnswerName(average.answer), "Known");
    EXPECT_EQ(Rates(average), "EUR=4.0001/12");
    // March is checked alone too, so that a failure shows whether the month or the year was
    // rounded wrongly.
    EXPECT_EQ(PointText(AverageOfMonth(2025, 3, History(fixings, {{Day(2025, 1, 1), Day(2025, 12, 31)}}, today), today)
                            .rates.at(0)
                            .value),
              "4.0001");
}

TEST(RateAverage, TheYearSoFarAndAYearWithNone)
{
    // Friday 13 March 2026 after the fixing: January to March stored.
    const long today = Day(2026, 3, 13);
    const auto rates = [](long day) -> std::vector<std::pair<const char*, const char*>> {
        // One value for each whole month, so the monthly averages are known without counting
        // fixings; 5.2001 makes the yearly mean one that has to be rounded.
        const int month = DecodeDay(day).month;
        return {{"EUR", month == 1 ? "5.0000" : month == 2 ? "5.1000" : "5.2001"}, {"USD", "4.3000"}};
    };
    const RatesHistory stored =
        History(EveryBankingDay(Day(2026, 1, 1), today, rates), {{Day(2026, 1, 1), today}}, today);
    const RateAverage average = AverageOfYear(2026, stored, today);
    ASSERT_STREQ(AnswerName(average.answer), "Known");
    EXPECT_FALSE(average.ended);
    EXPECT_EQ(average.firstMonth, 1);
    // March has begun but not ended, and it enters with what is stored so far, weighing as much as
    // January and February.
    EXPECT_EQ(average.lastMonth, 3);
    EXPECT_EQ(Rates(average), "EUR=5.1000/3 USD=4.3000/3") << "(5.0000 + 5.1000 + 5.2001) / 3 = 5.100033...";

    EXPECT_STREQ(AnswerName(AverageOfYear(2025, History({}, {}, today), today).answer), "NoStoredFixing");
    // The year lies after today, and that decides the answer although the history holds fixings of
    // 2026.
    EXPECT_STREQ(AnswerName(AverageOfYear(2027, stored, today).answer), "Future");
}

TEST(RateAverage, ACurrencyWhoseMultiplierChangedIsLeftOut)
{
    const long today = Day(2027, 1, 4);
    // The same rate written in two ways: 1.3400 for 100 HUF and 0.0134 for one. Averaging the bare
    // numbers would give 0.6767, which is right for neither multiplier.
    std::vector<Fixing> fixings = {
        {Day(2026, 6, 2), {{"EUR", "5.0000"}, {"HUF", "1.3400"}}, 100},
        {Day(2026, 6, 3), {{"EUR", "5.0002"}, {"HUF", "0.0134"}}, 1},
    };
    const RateAverage average =
        AverageOfMonth(2026, 6, History(fixings, {{Day(2026, 1, 1), Day(2026, 12, 31)}}, today), today);
    ASSERT_STREQ(AnswerName(average.answer), "Known");
    EXPECT_EQ(Rates(average), "EUR=5.0001/2");
    // The currency left out is named, so that a caller can tell it from one the bank did not
    // quote. EUR, in the same fixings, keeps its mean.
    EXPECT_EQ(average.changed, std::vector<std::string>{"HUF"});
}

// The bank's own yearly averages, for whoever has its yearly documents: put nbrfxrates2022.xml
// and nbrfxrates2023.xml (https://www.bnr.ro/files/xml/years/) among the bank fixtures. The
// bank published EUR 2022 at 4.9315 and USD 2023 at 4.5743: the mean of the twelve monthly
// averages, each a mean of the month's fixings rounded to four decimals.
class PublishedYearlyAverages : public test::EngineFixture {
protected:
    HistoryStore MakeStore()
    {
        // Set before the store is made, since the store is built from the engine that holds this
        // path.
        engine->RatesFile = home / "exrate.xml";
        return HistoryStore(platform, *engine);
    }
};

TEST_F(PublishedYearlyAverages, MatchTheMethod)
{
    struct Case {
        int year;
        const char* currency;
        const char* published;
    };
    const Case cases[] = {{2022, "EUR", "4.9315"}, {2023, "USD", "4.5743"}};
    // Tells a run in which at least one year was checked from one with no documents at all, which
    // must be reported as skipped and not as passed.
    bool any = false;
    for (const Case& c : cases) {
        const std::optional<std::string> path = test::BankFixturePath("nbrfxrates" + std::to_string(c.year) + ".xml");
        if (!path)
            continue;
        any = true;
        HistoryStore store = MakeStore();
        // The folder has to be there first: copy_file does not create it and would throw.
        std::filesystem::create_directories(store.Folder());
        std::filesystem::copy_file(*path, store.YearFile(c.year), std::filesystem::copy_options::overwrite_existing);
        // A day well after the end of the year, so that the year counts as over and not as the
        // year so far.
        const long today = Day(c.year + 1, 6, 1);
        // Only the currency of the case is read, which is why exactly one rate is expected below.
        const RatesHistory history = store.Read(c.currency, EncodeDate(c.year, 1, 1), EncodeDate(c.year, 12, 31));
        const RateAverage average = AverageOfYear(c.year, history, today);
        ASSERT_EQ(average.rates.size(), 1u) << c.year;
        EXPECT_EQ(PointText(average.rates[0].value), c.published) << c.year << " " << c.currency;
    }
    // With one of the two documents present its year is checked and the test counts; it is skipped
    // only when both are absent.
    if (!any)
        GTEST_SKIP() << "the bank's yearly documents of 2022 and 2023 are not among the fixtures";
}

}  // namespace
}  // namespace pelivar
