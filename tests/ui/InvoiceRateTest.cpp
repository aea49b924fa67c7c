// The Invoice rate window on the fake toolkit: the fixing for the date chosen, its rates copied
// in Romanian form, the converter, and the fetch on a worker.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "tests/support/TestSupport.h"
#include "tests/fake/FakePlatform.h"
#include "engine/BankCalendar.h"
#include "engine/RefreshSchedule.h"
#include "tests/fake/FakeToolkit.h"
#include "tests/ui/FormsFixture.h"
#include "ui/InvoiceRateWindow.h"

namespace pelivar::test {
namespace {

using test::Day;

// The rates stay text, so the digits reach the window as given, trailing zeros included. A null
// bgn means that day has no BGN rate, while eur and huf must be set because they go straight into
// a cell.
struct Fixing {
    long day;
    const char* eur;
    const char* huf;            // per 100
    const char* bgn = nullptr;  // published until 2025
};

// In the document's order, as the reader gives them: BGN (on the days it has one), EUR, HUF.
RatesHistory HistoryOf(const std::vector<Fixing>& fixings)
{
    // The dates and the cells of every column run in parallel: entry i of each column belongs to
    // dates[i]. The loop therefore pushes exactly one date and one cell per column for each
    // fixing.
    RatesHistory history;
    HistoryColumn bgn{"BGN", 1, "BGN", {}};
    HistoryColumn eur{"EUR", 1, "EUR", {}};
    HistoryColumn huf{"HUF", 100, "100 HUF", {}};
    bool anyBgn = false;
    for (const Fixing& fixing : fixings) {
        history.dates.push_back(static_cast<double>(fixing.day));
        eur.cells.push_back(HistoryCell{fixing.eur, 0, 1});
        huf.cells.push_back(HistoryCell{fixing.huf, 0, 100});
        // A day without BGN still gets an empty cell. Skipping it would shift the later BGN cells
        // onto the wrong dates.
        bgn.cells.push_back(fixing.bgn ? std::optional<HistoryCell>(HistoryCell{fixing.bgn, 0, 1}) : std::nullopt);
        anyBgn = anyBgn || fixing.bgn;
    }
    // The braces copy the columns, so this must come after the loop has filled their cells. BGN
    // joins in front when at least one fixing had it; otherwise the history has no BGN column at
    // all, which is a different case from a column of empty cells.
    history.columns = {eur, huf};
    if (anyBgn)
        history.columns.insert(history.columns.begin(), bgn);
    return history;
}

// What the tests put in it, filtered by the days asked for; a fetch adds what fetched holds.
// Its fixings answer, as a yearly document would, for every day of 2026 up to the newest.
class FixingSource : public HistorySource {
public:
    // The clock is held by reference, so it must outlive the source, and a test that moves the
    // clock's time changes what the next Stored call reports as published.
    explicit FixingSource(const Clock& clock) : m_clock(clock) {}
    double Today() override { return 0; }
    // Both ends of the range are inclusive, and the newest-first order of fixings carries over
    // into the history.
    RatesHistory Stored(double firstDay, double lastDay) override
    {
        std::vector<Fixing> within;
        for (const Fixing& fixing : fixings) {
            if (fixing.day >= firstDay && fixing.day <= lastDay)
                within.push_back(fixing);
        }
        RatesHistory history = HistoryOf(within);
        // The answered span ends at the front fixing, which is right only while the list is newest
        // first. It ignores the days asked for: with the fixture's data it is 2026-01-01 to
        // 2026-12-14 whatever the range, so a day of 2025 falls outside it.
        if (!fixings.empty())
            history.answered = {{Day(2026, 1, 1), fixings.front().day}};
        history.newestPublished = NewestPublishedFixing(m_clock.BankNow());
        return history;
    }
    bool CurrenciesChosen() override { return true; }
    std::string Currencies() override { return currencies; }
    // The range is recorded when the job is asked for, but the fixings change when the job runs. A
    // test can thus check what was requested before any background work happens. The job captures
    // this, so the source must outlive it.
    std::function<HistoryFetch()> FetchJob(double firstDay, double lastDay) override
    {
        fetchesAsked.push_back({firstDay, lastDay});
        return [this] {
            // Fetched fixings go in at the front to keep the list newest first, so they must be
            // newer than all those stored. Clearing fetched afterwards makes a second job add
            // nothing instead of inserting duplicates.
            fixings.insert(fixings.begin(), fetched.begin(), fetched.end());
            fetched.clear();
            // A failure is reported by naming 2026 in the second list; an empty list there means
            // the fetch worked. The flag is read when the job runs, so a test may set it after the
            // job was asked for.
            return HistoryFetch{{}, fetchWorks ? std::vector<int>{} : std::vector<int>{2026}, {}};
        };
    }

    std::string currencies = "EUR,HUF";
    std::vector<Fixing> fixings;  // newest first
    std::vector<Fixing> fetched;
    bool fetchWorks = true;
    std::vector<std::pair<double, double>> fetchesAsked;

private:
    const Clock& m_clock;
};

// Tuesday 15 December 2026, 10:00 in Bucharest.
const double Morning = EncodeDate(2026, 12, 15) + EncodeTime(10, 0, 0);

// Each test starts on a banking day before 13:00, when the fixing of 2026-12-15 is not out yet and
// that of the 14th applies.
class InvoiceRateWindowTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the window already exists when the title,
    // the time and the fixings are set. What the tests expect of them has to be read when the
    // window opens or a day is chosen.
    InvoiceRateWindowTest()
    {
        toolkit.SetTitle("Pelivar");
        clock.now = Morning;
        // Newest first, as FixingSource needs. The gap between 9 and 14 April 2026 is Good Friday,
        // the weekend and Easter Monday, which lets the tests check a fixing that covers several
        // days.
        source.fixings = {
            {Day(2026, 12, 14), "5.0950", "1.3440"}, {Day(2026, 12, 11), "5.0940", "1.3450"},
            {Day(2026, 4, 14), "5.0970", "1.3410"},  {Day(2026, 4, 9), "5.0960", "1.3420"},
            {Day(2026, 4, 8), "5.0955", "1.3425"},
        };
    }
    FakeFormWindow& Window() { return toolkit.FormWindowAt(); }
    std::vector<std::string> RateLines()
    {
        std::vector<std::string> lines;
        for (const InvoiceRateWindow::ShownRate& rate : window.Rates())
            lines.push_back(rate.label + " " + rate.value);
        return lines;
    }
    // Finds the button with this caption after passing over skip earlier ones, counted from zero
    // in the order of the window's buttons. It throws when there is none, so a missing button ends
    // the test instead of yielding a bad reference.
    FakeFormButton& Button(const std::string& text, int skip = 0)
    {
        for (FakeFormButton* button : Window().buttons) {
            // The count drops only on a caption that matches, because && stops at the first false
            // operand. Button("Copy", 1) passes the first Copy and returns the second, however
            // many other buttons lie between.
            if (button->text == text && skip-- == 0)
                return *button;
        }
        throw std::runtime_error("no button " + text);
    }
    bool Shows(const std::string& text)
    {
        for (const FakeLabel* shown : Window().labels) {
            if (shown->caption == text)
                return true;
        }
        return false;
    }
    // No control overlaps another or leaves the client area.
    void ExpectTidy()
    {
        // Each pair is compared once, since j starts after i. The messages name both controls and
        // their rectangles, so a failure shows which ones to move.
        const FakeFormWindow& form = Window();
        for (std::size_t i = 0; i < form.placed.size(); ++i) {
            const Rect& a = *form.placed[i].second;
            EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.left + a.width <= form.clientSize.width &&
                        a.top + a.height <= form.clientSize.height)
                << form.placed[i].first << " " << ToString(a) << " outside " << form.clientSize.width << "x"
                << form.clientSize.height;
            for (std::size_t j = i + 1; j < form.placed.size(); ++j) {
                const Rect& b = *form.placed[j].second;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching edges pass: a left of 10 with a width of 20 ends at 30,
                // which does not overlap a control starting at 30.
                const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                                   a.top + a.height <= b.top || b.top + b.height <= a.top;
                EXPECT_TRUE(apart) << form.placed[i].first << " " << ToString(a) << " overlaps " << form.placed[j].first
                                   << " " << ToString(b);
            }
        }
    }

    // The order of these members matters: source refers to clock, and window to the three before
    // it. Declared last, window is built last and destroyed first, so its references hold for its
    // whole life.
    FakeToolkit toolkit;
    FakeClock clock;
    FixingSource source{clock};
    InvoiceRateWindow window{toolkit, source, clock};
};

TEST_F(InvoiceRateWindowTest, OpensOnTodayWithTheFixingThatAppliesAndCopiesInRomanianForm)
{
    window.Open();
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Window().title, "Pelivar - Invoice rate");
    ASSERT_EQ(Window().dateFields.size(), 1u);
    EXPECT_EQ(Window().dateFields[0]->date.year, 2026);
    EXPECT_EQ(Window().dateFields[0]->date.month, 12);
    EXPECT_EQ(Window().dateFields[0]->date.day, 15);
    // A fixing applies from the day after it up to and including the next banking day. That of
    // Monday the 14th therefore covers just Tuesday the 15th, and both ends of the span are the
    // same date.
    EXPECT_EQ(window.FixingText(), "The bank's fixing of 2026-12-14, for 2026-12-15 to 2026-12-15");
    EXPECT_TRUE(Shows(window.FixingText()));
    EXPECT_EQ(RateLines(), (std::vector<std::string>{"EUR 5,0950", "100 HUF 1,3440"}));
    ExpectTidy();

    // The second Copy is clicked first on purpose. A clicked button reads "Copied" for a while, so
    // after a click on the first there would be one "Copy" left and Button("Copy", 1) would throw.
    // The list of copied texts follows the clicks: HUF, then EUR.
    Button("Copy", 1).Click();
    Button("Copy").Click();
    EXPECT_EQ(toolkit.copied, (std::vector<std::string>{"1,3440", "5,0950"}));
}

TEST_F(InvoiceRateWindowTest, TheDayChosenDecidesTheFixing)
{
    window.Open();
    // One size for every answer, the converter in one place: nothing moves under the pointer.
    const Size size = Window().clientSize;
    // Taken before any case runs, so each later layout is compared with the first one and a slow
    // drift cannot go unnoticed.
    const int amountTop = Window().edits[0]->bounds.top;
    struct Case {
        const char* what;
        std::function<void()> choose;
        std::string fixing;
        std::vector<std::string> rates;
    };
    // The cases share one window and run in this order, so each also checks the change from the
    // answer before it. 14 April has a fixing of its own, 5.0970, yet still shows that of the 9th,
    // because a fixing never applies to its own day. 5 January 2026 needs 2025-12-31, which is
    // already published but lies outside the answered span, hence "Not known here" and not "Not
    // known yet".
    const Case cases[] = {
        {"Good Friday",
         [&] {
             Window().dateFields[0]->Pick({2026, 4, 10});
         },
         "The bank's fixing of 2026-04-09, for 2026-04-10 to 2026-04-14",
         {"EUR 5,0960", "100 HUF 1,3420"}},
        {"the Tuesday after Easter Monday",
         [&] {
             Window().dateFields[0]->Pick({2026, 4, 14});
         },
         "The bank's fixing of 2026-04-09, for 2026-04-10 to 2026-04-14",
         {"EUR 5,0960", "100 HUF 1,3420"}},
        {"tomorrow, before the bank publishes",
         [&] { Button("Tomorrow").Click(); },
         "Not known yet: the bank publishes it on 2026-12-15 after 13:00",
         {}},
        {"beyond the next banking day",
         [&] {
             Window().dateFields[0]->Pick({2026, 12, 18});
         },
         "Not known yet: the bank publishes it on 2026-12-17 after 13:00",
         {}},
        {"back to today",
         [&] { Button("Today").Click(); },
         "The bank's fixing of 2026-12-14, for 2026-12-15 to 2026-12-15",
         {"EUR 5,0950", "100 HUF 1,3440"}},
        {"before anything stored",
         [&] {
             Window().dateFields[0]->Pick({2026, 1, 5});
         },
         "Not known here: the bank's fixing of 2025-12-31 is not stored yet",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        // Choosing a day may ask for a fetch. Running it first means the checks see the settled
        // window; fetched is empty here, so the rates must come out the same.
        toolkit.RunBackgroundWork();
        EXPECT_EQ(window.FixingText(), c.fixing);
        EXPECT_TRUE(Shows(c.fixing));
        EXPECT_EQ(RateLines(), c.rates);
        // The Copy buttons have to go when a day has no rates and come back with them: two buttons
        // for tomorrow, four again for today.
        EXPECT_EQ(Window().buttons.size(), 2 + c.rates.size()) << "Today, Tomorrow and a Copy per rate";
        EXPECT_EQ(Window().clientSize.width, size.width);
        EXPECT_EQ(Window().clientSize.height, size.height);
        EXPECT_EQ(Window().edits[0]->bounds.top, amountTop);
        ExpectTidy();
    }
}

// In Romanian every sentence writes its dates day.month.year; the rates keep the comma they
// have in every language, so that what is copied reads as what is shown.
TEST_F(InvoiceRateWindowTest, TheSentencesInRomanian)
{
    UseLanguage(Language::Romanian);
    // The language is shared by the whole process. The guard puts English back however the test
    // ends, so the tests after it still find their English sentences.
    const ScopeExit english([] { UseLanguage(Language::English); });
    // Older than the fixture's fixings, so appending keeps the list newest first. It is the one
    // fixing with BGN, and gives the date in the line saying that BGN has no rate after it.
    source.fixings.push_back({Day(2025, 12, 31), "5.0900", "1.3500", "2.6000"});
    source.currencies = "HUF,BGN,EUR";
    window.Open();
    EXPECT_EQ(Window().title, "Pelivar - Curs pentru factur\xc4\x83");
    struct Case {
        long day;
        std::string fixing;
        std::vector<std::string> lines;  // the rates, or the line of one the fixing lacks
    };
    // 20 December 2025 is a Saturday, so the fixing it needs is that of Friday the 19th. It is not
    // stored, although a newer one of the 31st is. 1 June 2004 lies before the yearly documents
    // and gets its own sentence.
    const Case cases[] = {
        {Day(2026, 12, 15),
         "Cursul BNR din 14.12.2026, pentru zilele 15.12.2026 \xe2\x80\x93 15.12.2026",
         {"100 HUF 1,3440", "BGN: niciun curs BNR dup\xc4\x83 31.12.2025", "EUR 5,0950"}},
        {Day(2026, 4, 10),
         "Cursul BNR din 09.04.2026, pentru zilele 10.04.2026 \xe2\x80\x93 14.04.2026",
         {"100 HUF 1,3420", "BGN: niciun curs BNR dup\xc4\x83 31.12.2025", "EUR 5,0960"}},
        {Day(2026, 12, 18),
         "\xc3\x8enc\xc4\x83 necunoscut: BNR \xc3\xael public\xc4\x83 pe 17.12.2026 dup\xc4\x83 ora 13:00",
         {}},
        {Day(2025, 12, 20), "Necunoscut aici: cursul BNR din 19.12.2025 nu este \xc3\xaenc\xc4\x83 stocat", {}},
        {Day(2004, 6, 1),
         "Niciun curs BNR stocat \xc3\xaenainte de 01.06.2004 (documentele anuale ale BNR \xc3\xaencep "
         "\xc3\xaen 2005)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IsoDayText(c.day));
        window.ChooseDay(c.day);
        toolkit.RunBackgroundWork();
        EXPECT_EQ(window.FixingText(), c.fixing);
        EXPECT_TRUE(Shows(c.fixing));
        std::vector<std::string> lines;
        for (const InvoiceRateWindow::ShownRate& rate : window.Rates())
            lines.push_back(rate.missing.empty() ? rate.label + " " + rate.value : rate.missing);
        EXPECT_EQ(lines, c.lines);
    }

    // From here the jobs report a failure, but the stored fixings stay. The status must then name
    // the fixing still shown, with its date in Romanian form.
    source.fetchWorks = false;
    window.ChooseDay(Day(2026, 12, 15));
    toolkit.RunBackgroundWork();
    // The literal is split after \x99 because a hex escape takes in every hex digit that follows.
    // Joined to "eaz", it would swallow the e and the a and no longer be one byte.
    EXPECT_EQ(window.Status(),
              "Desc\xc4\x83rcare e\xc8\x99uat\xc4\x83: se afi\xc8\x99"
              "eaz\xc4\x83 cursul BNR "
              "stocat din 14.12.2026.");
    EXPECT_TRUE(Shows(window.Status()));
    ExpectTidy();
}

TEST_F(InvoiceRateWindowTest, TheUsersCurrenciesInTheUsersOrderAndTheOnesTheFixingLacks)
{
    // Appended in falling order of date, to keep the list newest first. Two fixings with BGN are
    // needed so that 2025-12-31 can be a chosen day, answered by the fixing of the 30th.
    source.fixings.push_back({Day(2025, 12, 31), "5.0900", "1.3500", "2.6000"});
    source.fixings.push_back({Day(2025, 12, 30), "5.0890", "1.3510", "2.5990"});
    struct Case {
        const char* currencies;
        long day;
        std::vector<std::string> lines;  // the rates, or the line of one the fixing lacks
        std::vector<std::string> converter;
    };
    // A currency the fixing lacks keeps its place among the lines but is left out of the
    // converter. The two reasons read differently: BGN was fixed once, so its last date is given,
    // while XYZ has no stored fixing at all.
    const Case cases[] = {
        {"EUR,HUF", Day(2026, 12, 15), {"EUR 5,0950", "100 HUF 1,3440"}, {"EUR", "HUF"}},
        {"HUF,EUR", Day(2026, 12, 15), {"100 HUF 1,3440", "EUR 5,0950"}, {"HUF", "EUR"}},
        {"HUF,BGN,EUR",
         Day(2026, 12, 15),
         {"100 HUF 1,3440", "BGN: no fixing since 2025-12-31", "EUR 5,0950"},
         {"HUF", "EUR"}},
        {"HUF,BGN,EUR", Day(2025, 12, 31), {"100 HUF 1,3510", "BGN 2,5990", "EUR 5,0890"}, {"HUF", "BGN", "EUR"}},
        {"XYZ,EUR,HUF", Day(2026, 4, 14), {"XYZ: no fixing stored", "EUR 5,0960", "100 HUF 1,3420"}, {"EUR", "HUF"}},
        // Codes the setting holds only as part of a longer run are shown, as the pop-up matches them.
        {"EURHUF", Day(2026, 12, 15), {"EUR 5,0950", "100 HUF 1,3440"}, {"EUR", "HUF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currencies) + " on " + IsoDateText(static_cast<double>(c.day)));
        // This toolkit hides the fixture's, so each case gets a window of its own, opened with
        // that case's currencies, and FormWindowAt below finds that window.
        FakeToolkit toolkit;
        source.currencies = c.currencies;
        InvoiceRateWindow shown(toolkit, source, clock);
        shown.Open();
        // The day is chosen after Open because opening sets the window back to today.
        shown.ChooseDay(c.day);
        std::vector<std::string> lines;
        for (const InvoiceRateWindow::ShownRate& rate : shown.Rates())
            lines.push_back(rate.missing.empty() ? rate.label + " " + rate.value : rate.missing);
        EXPECT_EQ(lines, c.lines);
        FakeFormWindow& form = toolkit.FormWindowAt();
        for (const std::string& line : c.lines) {
            // A colon marks the lines for lacking currencies, which must appear whole as one
            // label. The other lines are joined from label and value by this test, so they are not
            // looked for as a single caption.
            if (line.find(':') != std::string::npos) {
                EXPECT_TRUE(std::any_of(form.labels.begin(), form.labels.end(), [&](const FakeLabel* text) {
                    return text->caption == line;
                })) << line;
            }
        }
        EXPECT_EQ(form.choices[0]->items, c.converter);
        EXPECT_EQ(form.choices[0]->Chosen(), 0) << "the converter takes the first";
        EXPECT_EQ(form.buttons.size(), 2 + c.converter.size()) << "a Copy for each rate, none for a lacking one";
    }
}

TEST_F(InvoiceRateWindowTest, CopySaysThatItCopiedForAMoment)
{
    window.Open();
    Button("Copy", 1).Click();
    EXPECT_EQ(toolkit.copied, (std::vector<std::string>{"1,3440"}));
    // Buttons are reached by index here because their captions change: 0 and 1 are Today and
    // Tomorrow, 2 is the Copy for EUR and 3 the one for HUF.
    EXPECT_EQ(Window().buttons[3]->text, "Copied");
    EXPECT_EQ(Window().buttons[2]->text, "Copy");
    FakeTimer& moment = toolkit.TimerFor("copied");
    EXPECT_TRUE(moment.Enabled());
    EXPECT_GE(moment.Interval(), 1000);
    // Another Copy takes the word over.
    Button("Copy").Click();
    EXPECT_EQ(Window().buttons[2]->text, "Copied");
    EXPECT_EQ(Window().buttons[3]->text, "Copy");
    // The tick is fired by hand, so the test does not wait. One tick restores the caption and
    // stops the timer; the copied text stays as it was.
    moment.Tick();
    EXPECT_EQ(Window().buttons[2]->text, "Copy");
    EXPECT_EQ(Window().buttons[3]->text, "Copy");
    EXPECT_FALSE(moment.Enabled());
    EXPECT_EQ(toolkit.copied, (std::vector<std::string>{"1,3440", "5,0950"}));
    ExpectTidy();
}

TEST_F(InvoiceRateWindowTest, ConvertsToAndFromRonHonouringTheMultiplier)
{
    window.Open();
    ASSERT_EQ(Window().edits.size(), 1u);
    ASSERT_EQ(Window().choices.size(), 1u);
    FakeFormEdit& amount = *Window().edits[0];
    FakeFormChoice& currency = *Window().choices[0];
    EXPECT_EQ(currency.items, (std::vector<std::string>{"EUR", "HUF"}));
    // At 5.0950 per EUR, 1.000 EUR gives 5.095,00 RON, and 1.000 RON divided by 5.0950 gives
    // 196,27 EUR.
    EXPECT_EQ(window.ToRonText(), "1.000,00 EUR = 5.095,00 RON");
    EXPECT_EQ(window.FromRonText(), "1.000,00 RON = 196,27 EUR");
    EXPECT_TRUE(Shows("1.000,00 EUR = 5.095,00 RON"));

    ASSERT_TRUE(currency.Pick("HUF"));
    // The HUF rate is for 100 units, so one HUF is 0.013440 RON: 1.000 HUF gives 13,44 RON, and
    // 1.000 / 0.013440 gives 74.404,76 HUF. Without the multiplier both would be off by a factor
    // of 100.
    EXPECT_EQ(window.ToRonText(), "1.000,00 HUF = 13,44 RON");
    EXPECT_EQ(window.FromRonText(), "1.000,00 RON = 74.404,76 HUF");

    struct Case {
        const char* typed;
        const char* toRon;
        const char* fromRon;
    };
    // An amount that cannot be read puts its message in the first line and empties the second.
    // "1.500" is 1500 because three digits follow the point; one digit, as in "1.5", or two, as in
    // "1000.50", cannot be a group of thousands. Small results are rounded, not cut: 0,50 HUF is
    // 0.00672 RON and shows as 0,01.
    const Case cases[] = {
        {"250.000,5", "250.000,50 HUF = 3.360,01 RON", "250.000,50 RON = 18.601.227,68 HUF"},
        {"-5", "Amounts are never negative.", ""},
        {"five", "Type an amount, like 1.000,50.", ""},
        {"", "Type an amount, like 1.000,50.", ""},
        {"0,5", "0,50 HUF = 0,01 RON", "0,50 RON = 37,20 HUF"},
        // A point only groups thousands; where it stands for decimals the window says how to write them.
        {"1.500", "1.500,00 HUF = 20,16 RON", "1.500,00 RON = 111.607,14 HUF"},
        {"1.5", "The decimals follow a comma: 1,5.", ""},
        {"1000.50", "The decimals follow a comma: 1000,50.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        amount.Type(c.typed);
        EXPECT_EQ(window.ToRonText(), c.toRon);
        EXPECT_EQ(window.FromRonText(), c.fromRon);
        EXPECT_TRUE(Shows(c.toRon));
        ExpectTidy();
    }

    // Another day keeps the currency and the amount.
    amount.Type("0,5");
    Window().dateFields[0]->Pick({2026, 4, 14});
    EXPECT_EQ(window.ToRonText(), "0,50 HUF = 0,01 RON");
    // The amount converted is the one shown, to the ban: the line adds up.
    ASSERT_TRUE(currency.Pick("EUR"));
    // 14 April is still chosen, so the rate is 5.0960. The amount is rounded to 12,35 first, and
    // 12.35 * 5.0960 = 62.9356 shows as 62,94. Converting 12.345 unrounded would give 62,91, which
    // does not match the amount printed beside it.
    amount.Type("12,345");
    EXPECT_EQ(window.ToRonText(), "12,35 EUR = 62,94 RON");
    EXPECT_EQ(window.FromRonText(), "12,35 RON = 2,42 EUR");
    // A day with no rates leaves nothing to convert.
    Button("Tomorrow").Click();
    EXPECT_EQ(window.ToRonText(), "");
    EXPECT_TRUE(currency.items.empty());
}

TEST_F(InvoiceRateWindowTest, FillsInWhenTheFetchIsBackAndSaysWhenItFailed)
{
    // After 13:00 the fixing of the 15th is published but not yet stored, so tomorrow is answered
    // with "Not known here" and a fetch can fill it in.
    clock.now = EncodeDate(2026, 12, 15) + EncodeTime(15, 0, 0);
    source.fetched = {{Day(2026, 12, 15), "5.0960", "1.3420"}};
    // Chosen before the window opens, this day must not survive Open, nor ask for a fetch: the
    // count below finds two, one for today and one for tomorrow.
    window.ChooseDay(Day(2026, 12, 16));
    window.Open();
    EXPECT_EQ(window.Day(), Day(2026, 12, 15)) << "a window opening takes today";
    Button("Tomorrow").Click();
    EXPECT_EQ(window.FixingText(),
              "Not known here: the bank's fixing of 2026-12-15 is not stored yet (Refresh fetches it)")
        << "at 15:00 it is out";
    EXPECT_EQ(window.Status(), "Fetching the newest rates...");
    EXPECT_TRUE(Shows("Fetching the newest rates..."));
    // One fetch at a time: the one for tomorrow waits for the one for today.
    EXPECT_EQ(toolkit.BackgroundWaiting(), 1u);

    // Today's, then tomorrow's when that is back.
    EXPECT_EQ(toolkit.RunBackgroundWork(), 2);
    EXPECT_EQ(source.fetchesAsked.size(), 2u);
    EXPECT_EQ(window.FixingText(), "The bank's fixing of 2026-12-15, for 2026-12-16 to 2026-12-16");
    EXPECT_EQ(RateLines(), (std::vector<std::string>{"EUR 5,0960", "100 HUF 1,3420"}));
    EXPECT_EQ(window.Status(), "");
    // Never a year before the bank's first yearly document, never a day after today.
    ASSERT_FALSE(source.fetchesAsked.empty());
    // The range starts 31 days before the day chosen, here 2026-11-15, and its end is held to
    // today, although the 16th was chosen.
    EXPECT_EQ(source.fetchesAsked.back(),
              std::make_pair(static_cast<double>(Day(2026, 12, 16) - 31), static_cast<double>(Day(2026, 12, 15))));

    // A failed fetch says what the window shows, or that it shows nothing.
    source.fetchWorks = false;
    const Size size = Window().clientSize;
    Button("Today").Click();
    toolkit.RunBackgroundWork();
    EXPECT_EQ(window.Status(), "Fetch failed: showing the stored fixing of 2026-12-14.");
    EXPECT_TRUE(Shows("Fetch failed: showing the stored fixing of 2026-12-14."));
    Window().dateFields[0]->Pick({2026, 1, 5});
    toolkit.RunBackgroundWork();
    EXPECT_EQ(window.Status(), "Fetch failed: no rates to show.");
    Window().dateFields[0]->Pick({2005, 1, 3});
    // 31 days before 2005-01-03 would be 2004-12-03, so the start is moved up to 2005-01-01. The
    // range is recorded when the job is asked for, which is why it can be checked before the work
    // runs.
    EXPECT_EQ(source.fetchesAsked.back().first, static_cast<double>(Day(2005, 1, 1)));
    toolkit.RunBackgroundWork();
    EXPECT_EQ(window.Status(), "Fetch failed: no rates to show (the bank's yearly documents begin in 2005).");
    EXPECT_TRUE(Shows(window.Status()));
    EXPECT_EQ(Window().clientSize.width, size.width);
    EXPECT_EQ(Window().clientSize.height, size.height);
    // Before the first yearly document nothing is fetched, and the window says why nothing is shown.
    Window().dateFields[0]->Pick({2004, 6, 1});
    EXPECT_EQ(window.Status(), "");
    EXPECT_EQ(window.FixingText(), "No stored fixing before 2004-06-01 (the bank's yearly documents begin in 2005)");
}

// The tray menu's item, on the real program folder.
class InvoiceRateMenuTest : public FormsFixture {};

TEST_F(InvoiceRateMenuTest, TheMenuOpensTheWindowOnTodayWithTheStoredFixing)
{
    // The newest banking day strictly before today is the one whose fixing applies today. It is
    // worked out from Today(), so the stored document fits whatever day the test runs on.
    const long fixing = LatestBankingDay(WholeDay(Today()) - 1);
    const CalendarDate date = DecodeDate(static_cast<double>(fixing));
    const std::string day = IsoDateText(static_cast<double>(fixing));
    CreateProgramFolder();
    fakes.folders.CreateFolder(InProgramFolder("history"));
    // Early in January the fixing that applies is from December, so today's year can be the one
    // after it. On 5 January 2026 it is that of 2025-12-31, and both the 2025 and the 2026
    // documents are written. The later year's has no Cube, so the rate can come only from the
    // fixing's own year.
    for (const int year : {date.year, date.year + 1}) {
        WriteBytes(
            InProgramFolder("history") + fakes.folders.PathSeparator() + "nbrfxrates" + std::to_string(year) + ".xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header><Publisher>National Bank of Romania</Publisher>"
            "<MessageType>DR</MessageType></Header><Body><Subject>Reference rates</Subject>"
            "<OrigCurrency>RON</OrigCurrency>" +
                std::string(year == date.year
                                ? std::string("<Cube date=\"") + day + "\"><Rate currency=\"EUR\">4.9750</Rate></Cube>"
                                : "") +
                "</Body></DataSet>\n");
    }
    // The documents and the settings are written before Start, so the program finds them in place
    // when it comes up.
    WriteSettings("[options]\ncurrency=EUR\n");
    Start();
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    ASSERT_TRUE(toolkit.Menu().Choose("&Invoice rate..."));
    ASSERT_EQ(toolkit.formWindows.size(), 1u);
    FakeFormWindow& window = toolkit.FormWindowAt();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.title, "Pelivar - Invoice rate");
    const auto shows = [&](const std::string& text) {
        return std::any_of(window.labels.begin(), window.labels.end(),
                           [&](const FakeLabel* shown) { return shown->caption == text; });
    };
    // Checked before the background work runs, so the rate has to come from the stored documents:
    // 1.000 * 4.9750 = 4.975,00. The same check afterwards makes sure the end of the fetch does
    // not wipe it out.
    EXPECT_TRUE(shows("1.000,00 EUR = 4.975,00 RON"));
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(shows("1.000,00 EUR = 4.975,00 RON"));
    // A second choice brings the same window to the front.
    ASSERT_TRUE(toolkit.Menu().Choose("&Invoice rate..."));
    EXPECT_EQ(toolkit.formWindows.size(), 1u);
    EXPECT_EQ(window.shows, 2);
    EXPECT_TRUE(toolkit.errorReports.empty());
}

// A yearly document whose open would wait (a FIFO, a stale mount) is passed over at once: the
// window shows the stored daily document's fixing.
TEST_F(InvoiceRateMenuTest, AYearlyDocumentThatWouldBlockIsPassedOver)
{
    CreateProgramFolder();
    fakes.folders.CreateFolder(InProgramFolder("history"));
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // does here. A reader that waited would hang the test at the menu choice below instead of
    // failing a check.
    if (!MakeFifo(InProgramFolder("history") + fakes.folders.PathSeparator() + "nbrfxrates2026.xml"))
        GTEST_SKIP() << "no FIFOs on this system";
    // With the yearly document unreadable, this daily document is the source of the rate that the
    // window must show.
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9750</Rate>"));
    WriteSettings("[options]\ncurrency=EUR\n");
    Start();
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    ASSERT_TRUE(toolkit.Menu().Choose("&Invoice rate..."));
    ASSERT_EQ(toolkit.formWindows.size(), 1u);
    FakeFormWindow& window = toolkit.FormWindowAt();
    EXPECT_TRUE(window.visible);
    const auto shows = [&](const std::string& text) {
        return std::any_of(window.labels.begin(), window.labels.end(),
                           [&](const FakeLabel* shown) { return shown->caption == text; });
    };
    EXPECT_TRUE(shows("1.000,00 EUR = 4.975,00 RON"));
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(shows("1.000,00 EUR = 4.975,00 RON"));
    // Passing over the FIFO must also be silent: the user gets no error report for it.
    EXPECT_TRUE(toolkit.errorReports.empty());
}

}  // namespace
}  // namespace pelivar::test
