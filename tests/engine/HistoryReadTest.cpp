// The history read from stored yearly documents written by hand in the bank's form
// (tests/fixtures/year-*.xml) and the stored daily document.

#include <filesystem>

#include "engine/DateTime.h"
#include "tests/engine/EngineFixture.h"
#include "engine/RatesHistory.h"

namespace pelivar {
namespace {

using test::FixturePath;
using test::RatesDocument;
using test::ReadBytes;
using test::WriteBytes;

// The text must be a real year-month-day date: the parsed optional is dereferenced unchecked. For
// a day the wrong form belongs in a table of its own, not in a call to this.
double Day(const std::string& text)
{
    return static_cast<double>(WholeDay(*ParseIsoDate(text)));
}

// The history as the table pelivar-rates prints: "date|headers" then "date|cells", one a line.
std::string Table(const RatesHistory& history)
{
    std::string table = "date";
    for (const HistoryColumn& column : history.columns)
        table += "|" + column.header;
    table += "\n";
    for (std::size_t row = 0; row < history.dates.size(); ++row) {
        table += IsoDateText(history.dates[row]);
        for (const HistoryColumn& column : history.columns) {
            // Each column owes one cell per date, empty where the day has no rate. If a column is
            // shorter, at() throws and the test fails instead of reading past its end.
            EXPECT_EQ(column.cells.size(), history.dates.size()) << column.currency;
            table += "|" + (column.cells.at(row) ? column.cells.at(row)->text : "");
        }
        table += "\n";
    }
    return table;
}

// The base class builds the temporary folder, the platform and the engine first, then the store
// member is made from them, and only then does the constructor body run. Each test gets its own
// set, so no stored document carries over from one test to the next.
class HistoryRead : public test::EngineFixture {
protected:
    HistoryRead()
    {
        clock->now = test::Today() + EncodeTime(14, 0, 0);
        std::filesystem::create_directories(store.Folder());
    }

    // Puts the bytes where the store looks for that year, so a test can hand it a damaged document
    // as easily as a good one.
    void StoreYear(int year, const std::string& bytes) { WriteBytes(store.YearFile(year), bytes); }
    void StoreYearFixture(int year)
    {
        StoreYear(year, ReadBytes(FixturePath("year-" + std::to_string(year) + ".xml")));
    }
    std::string Read(const std::string& currencies, const std::string& first, const std::string& last)
    {
        return Table(store.Read(currencies, Day(first), Day(last)));
    }

    // Made after the engine's settings, which it copies.
    HistoryStore store = MakeStore();
    // Runs as the initializer of the store member, before the constructor body. It may use only
    // what the base class has already built, here engine, home and platform.
    HistoryStore MakeStore()
    {
        engine->RatesFile = home / "exrate.xml";
        return HistoryStore(platform, *engine);
    }
};

TEST_F(HistoryRead, ChosenCurrenciesOfEveryStoredYearNewestFirst)
{
    StoreYearFixture(2025);
    StoreYearFixture(2026);

    const RatesHistory history = store.Read("EUR,USD,HUF,ISK,BGN", Day("2025-01-01"), Day("2026-12-15"));
    // The newest day's order (GBP not chosen), then BGN, which only older days have. Days out of
    // order in the document come sorted; "31.12.2025", "2026-1-09" and 30 February are no dates;
    // a day listed twice counts once; "-" is no rate.
    EXPECT_EQ(Table(history),
              "date|EUR|USD|100 ISK|100 HUF|BGN\n"
              "2026-12-14|5.0950|4.3870|3.5430|1.3440|\n"
              "2026-12-11|5.0940|4.3900|0.0352|1.3450|\n"
              "2026-12-10|5.0930||0.0351|1.3460|\n"
              "2025-12-31|5.0800|4.3300||1.3300|\n"
              "2025-12-30|5.0790|4.3310||1.3310|\n"
              "2025-01-03|4.9741|4.8012||1.2050|2.5430\n");

    // The checks below index the columns and cells directly, so a wrong number of columns has to
    // end the test here.
    ASSERT_EQ(history.columns.size(), 5u);
    const HistoryColumn& isk = history.columns[2];
    EXPECT_EQ(isk.currency, "ISK");
    // The column takes the newest day's multiplier, while its cells keep their own: 3.5430 is for
    // 100 ISK and 0.0352 for one. Comparing the two days means dividing by each cell's multiplier
    // first, 0.03543 against 0.0352.
    EXPECT_EQ(isk.multiplier, 100);
    EXPECT_EQ(isk.cells[0]->multiplier, 100);
    EXPECT_EQ(isk.cells[1]->multiplier, 1) << "the multiplier of each day is kept";
    EXPECT_DOUBLE_EQ(isk.cells[1]->value, 0.0352);
    EXPECT_DOUBLE_EQ(history.columns[0].cells[0]->value, 5.095);
    EXPECT_EQ(history.columns[4].multiplier, 1);
    EXPECT_EQ(history.dates.front(), Day("2026-12-14"));
}

TEST(HistoryRange, FirstDayCountsTheLastDayAsOneOfTheDays)
{
    // The first day is the last day less days - 1: 30 days ending on 15 December go back 29, to 16
    // November. 1826 days are five years with one 29 February in them, so they begin on
    // 2021-12-16. Zero days give the same range as one.
    struct Case {
        const char* last;
        long days;
        const char* first;
    } cases[] = {
        {"2026-12-15", 30, "2026-11-16"},   {"2026-12-15", 1, "2026-12-15"},
        {"2026-12-15", 0, "2026-12-15"},  // no range shows less than its last day
        {"2026-03-01", 2, "2026-02-28"},    {"2026-01-01", 365, "2025-01-02"},
        {"2026-12-15", 1826, "2021-12-16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsoDateText(FirstDayOfRange(Day(c.last), c.days)), c.first) << c.last << " " << c.days;
}

TEST_F(HistoryRead, RangeAndCurrencies)
{
    StoreYearFixture(2025);
    StoreYearFixture(2026);
    struct Case {
        const char* name;
        std::string currencies;
        std::string first;
        std::string last;
        std::string table;
    };
    // A currency gets a column only if some day in the range has a rate for it. BGN's one rate is
    // of 2025-01-03, so a range from December 2025 lists its days with no column. A range without
    // fixings gives the bare header, even for a currency that is stored. The currencies are one
    // text searched for each code, so the commas are not needed but the capitals are.
    const Case cases[] = {
        {"both ends belong to the range", "EUR", "2026-12-11", "2026-12-11", "date|EUR\n2026-12-11|5.0940\n"},
        {"across the new year", "EUR", "2025-12-31", "2026-12-10", "date|EUR\n2026-12-10|5.0930\n2025-12-31|5.0800\n"},
        {"nothing stored for the days", "EUR", "2027-01-01", "2027-01-10", "date\n"},
        {"first day after the last", "EUR", "2026-12-14", "2026-12-10", "date\n"},
        {"matched byte for byte", "eur,Usd", "2026-12-13", "2026-12-15", "date\n2026-12-14\n"},
        {"matched as substrings", "EURUSD", "2026-12-13", "2026-12-15", "date|EUR|USD\n2026-12-14|5.0950|4.3870\n"},
        {"no currencies: the days alone", "", "2026-12-13", "2026-12-15", "date\n2026-12-14\n"},
        {"a code the bank dropped", "BGN", "2025-12-01", "2026-12-15",
         "date\n2026-12-14\n2026-12-11\n2026-12-10\n2025-12-31\n2025-12-30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.currencies, c.first, c.last), c.table);
    }
}

TEST_F(HistoryRead, StoredDailyDocumentAddsItsFixingOnlyWhenNewer)
{
    struct Case {
        const char* name;
        bool yearStored;
        std::string dailyDate;
        std::string table;
    };
    const std::string newestYearly = "2026-12-14|5.0950\n2026-12-11|5.0940\n";
    // The daily document's 4.0000 occurs in no yearly row, so it shows which document a line came
    // from. 2026-12-12 falls between two yearly fixings and is still left out, because only a day
    // after the newest yearly one is added. With no yearly document there is nothing to be newer
    // than, and the same day is taken.
    const Case cases[] = {
        {"newer than the yearly document", true, "2026-12-15", "date|EUR\n2026-12-15|4.0000\n" + newestYearly},
        {"the same day: the yearly document's", true, "2026-12-14", "date|EUR\n" + newestYearly},
        {"an older day the yearly document lacks", true, "2026-12-12", "date|EUR\n" + newestYearly},
        {"no yearly document", false, "2026-12-12", "date|EUR\n2026-12-12|4.0000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the yearly document, which the case before may have left.
        // Removing a file that is not there is no error.
        std::filesystem::remove(store.YearFile(2026));
        if (c.yearStored)
            StoreYearFixture(2026);
        WriteBytes(engine->RatesFile, RatesDocument(c.dailyDate, "<Rate currency=\"EUR\">4.0000</Rate>"));
        EXPECT_EQ(Read("EUR", "2026-12-11", "2026-12-15"), c.table);
    }
}

TEST_F(HistoryRead, DayByDayTheSameDaysNewestFirstWithEachDaysRates)
{
    StoreYearFixture(2025);
    StoreYearFixture(2026);
    // EUR stands twice in this fixing: the first rate, 4.0000, is the one kept, and 4.1000 must
    // not appear.
    WriteBytes(engine->RatesFile, RatesDocument("2026-12-15",
                                                "<Rate currency=\"EUR\">4.0000</Rate>"
                                                "<Rate currency=\"EUR\">4.1000</Rate>"));
    struct Case {
        const char* name;
        std::string last;  // 2027 has no document: the days wait for the newest year that has one
        std::string days;
    };
    const std::string older =
        "2026-12-14 EUR=5.0950 ISK=3.5430x100\n"
        "2026-12-11 EUR=5.0940 ISK=0.0352\n"
        "2026-12-10 EUR=5.0930 ISK=0.0351\n"
        "2025-12-31 EUR=5.0800\n"
        "2025-12-30 EUR=5.0790\n"
        "2025-01-03 EUR=4.9741\n";
    const Case cases[] = {
        {"the daily document's day first, its code once", "2026-12-31", "2026-12-15 EUR=4.0000\n" + older},
        {"a newest year without a document", "2027-01-10", "2026-12-15 EUR=4.0000\n" + older},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string days;
        // The callback gets one day at a time with the chosen rates that day has; a currency
        // without a rate is left out, as ISK is in 2025. The multiplier is written only when it is
        // not 1, so 100 ISK reads 3.5430x100.
        const RatesHistory history = store.ReadDays(
            "EUR,ISK", Day("2025-01-01"), Day(c.last), [&](long day, const std::vector<ChosenRate>& rates) {
                days += IsoDayText(day);
                for (const ChosenRate& rate : rates)
                    days += " " + rate.currency + "=" + rate.cell.text +
                            (rate.cell.multiplier == 1 ? "" : "x" + std::to_string(rate.cell.multiplier));
                days += "\n";
            });
        EXPECT_EQ(days, c.days);
        // Both ways of reading must find the same days. Here the rates went to the callback, so
        // the returned history has dates but no columns.
        EXPECT_EQ(history.dates, store.Read("EUR,ISK", Day("2025-01-01"), Day(c.last)).dates);
        EXPECT_TRUE(history.columns.empty());
    }
}

TEST_F(HistoryRead, YearThatCannotBeReadLeavesAGap)
{
    StoreYearFixture(2026);
    const std::string year2026 = "date|EUR\n2026-12-14|5.0950\n2026-12-11|5.0940\n2026-12-10|5.0930\n";
    const std::string year2025 = ReadBytes(FixturePath("year-2025.xml"));
    struct Case {
        const char* name;
        std::string stored2025;  // "-": none
    };
    // Every case expects the same table, 2026 alone. The document cut in half gives none of its
    // fixings, not even those before the cut, and a bad year does not stop the other one from
    // being read.
    const Case cases[] = {
        {"missing", "-"},
        {"cut off", year2025.substr(0, year2025.size() / 2)},
        {"empty", ""},
        {"an error page", "<html><head><title>504 Gateway Time-out</title></head></html>"},
        {"no fixings", "<DataSet><Header/><Body><Subject>Reference rates</Subject></Body></DataSet>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(store.YearFile(2025));
        // The empty text is a case of its own, a stored file with no bytes, so the absent file
        // needs a different mark.
        if (c.stored2025 != "-")
            StoreYear(2025, c.stored2025);
        EXPECT_EQ(Read("EUR", "2025-01-01", "2026-12-15"), year2026);
    }
}

// A yearly document answers for its own year: a fixing of another year in it never stands for
// that year's document, nor keeps the daily document's newer fixing out. The read counts them.
TEST_F(HistoryRead, AYearlyDocumentsFixingsOfOtherYearsArePassedOverAndCounted)
{
    // The 2026 document holds one fixing of its own year between two foreign ones. 9.9999 differs
    // from the 5.0800 that 2025's own document gives for the same day. Were 2027-01-04 taken as
    // the newest fixing, the daily document of 2026-12-15 would no longer be newer and would drop
    // out.
    StoreYear(2026,
              "<DataSet><Header/><Body>"
              "<Cube date=\"2025-12-31\"><Rate currency=\"EUR\">9.9999</Rate></Cube>"
              "<Cube date=\"2026-01-05\"><Rate currency=\"EUR\">5.0900</Rate></Cube>"
              "<Cube date=\"2027-01-04\"><Rate currency=\"EUR\">1.0000</Rate></Cube>"
              "</Body></DataSet>");
    WriteBytes(engine->RatesFile, RatesDocument("2026-12-15", "<Rate currency=\"EUR\">4.0000</Rate>"));
    struct Case {
        const char* name;
        bool year2025Stored;
        std::string table;
    };
    const Case cases[] = {
        {"the year before stored", true,
         "date|EUR\n2026-12-15|4.0000\n2026-01-05|5.0900\n2025-12-31|5.0800\n2025-12-30|5.0790\n"},
        {"the year before not stored", false, "date|EUR\n2026-12-15|4.0000\n2026-01-05|5.0900\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(store.YearFile(2025));
        if (c.year2025Stored)
            StoreYearFixture(2025);
        // The range takes in both foreign days, so it is their year and not the range that keeps
        // them out.
        const RatesHistory history = store.Read("EUR", Day("2025-12-30"), Day("2027-01-05"));
        EXPECT_EQ(Table(history), c.table);
        // One entry stands for the whole file and counts both foreign fixings. The file is still
        // readable, so it must not be listed as unreadable too.
        ASSERT_EQ(history.otherYears.size(), 1u);
        EXPECT_EQ(history.otherYears[0].file, store.YearFile(2026));
        EXPECT_EQ(history.otherYears[0].year, 2026);
        EXPECT_EQ(history.otherYears[0].count, 2u);
        EXPECT_TRUE(history.unreadable.empty());
    }
    StoreYearFixture(2026);
    EXPECT_TRUE(store.Read("EUR", Day("2025-12-30"), Day("2026-12-15")).otherYears.empty());
}

TEST_F(HistoryRead, StoreLivesInTheProgramFolder)
{
    const char separator = platform.folders->PathSeparator();
    EXPECT_EQ(store.Folder(), engine->ProgramFolder() + separator + "history");
    EXPECT_EQ(store.YearFile(2024), store.Folder() + separator + "nbrfxrates2024.xml");
    // The store copied the settings when it was made, so a changed Url shows only in a store made
    // afterwards.
    engine->Url = "https://curs.bnr.ro/nbrfxrates.xml";
    EXPECT_EQ(HistoryStore(platform, *engine).YearUrl(2024), "https://curs.bnr.ro/files/xml/years/nbrfxrates2024.xml");
}

}  // namespace
}  // namespace pelivar
