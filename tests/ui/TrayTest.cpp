// The tray program's life and the tray icon: start, click dispatch, errors, the auto-refresh timer, exit.

#include <filesystem>

#include "engine/RatesUrl.h"
#include "tests/ui/FormsFixture.h"
#include "ui/Program.h"

namespace pelivar::test {
namespace {

using TrayTest = FormsFixture;

// The cases together pin the rule. The folder part goes, with either kind of slash, and the name
// ends at its first dot, so "my.rates.exe" gives "my" and ".hidden" gives an empty title. The
// first letter keeps its case and the rest turns to lower case: "PeLiVaR" becomes "Pelivar", while
// "pelivar" stays as it is.
TEST(ApplicationTitle, FollowsTheExecutablesName)
{
    struct Case {
        const char* executable;
        const char* title;
    } cases[] = {
        {"PELIVAR.EXE", "Pelivar"},
        {"my.rates.exe", "my"},
        {"pelivar", "pelivar"},
        {"PeLiVaR", "Pelivar"},
        {"/usr/local/bin/pelivar", "pelivar"},
        {"C:\\Program Files\\Pelivar\\PELIVAR.EXE", "Pelivar"},
        {".hidden", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTitle(c.executable), c.title) << c.executable;
}

TEST_F(TrayTest, StartAddsIconWithTitleAndShowsNothing)
{
    Start();
    EXPECT_TRUE(toolkit.Tray().added);
    EXPECT_EQ(toolkit.Tray().tip, "Pelivar");
    // A lower bound, so that hiding the application window more than once at the start is allowed.
    EXPECT_GE(toolkit.applicationWindowHides, 1);
    EXPECT_FALSE(Popup().visible);
    EXPECT_FALSE(SlideTimer().Enabled());
    EXPECT_FALSE(RefreshTimer().Enabled());
    EXPECT_FALSE(Logged("menu"));

    // Defaults of a missing settings file; the program folder now exists (that the back end makes
    // it private to the user, the companion's test sees on the real folders).
    EXPECT_EQ(Engine().Currencies, "EUR,USD");
    EXPECT_EQ(Engine().RatesFile, RatesFile());
    EXPECT_TRUE(std::filesystem::is_directory(ProgramFolder()));
    // Starting makes the folder but not the settings file; the defaults reach the disk when the
    // program ends.
    EXPECT_FALSE(Exists(SettingsFile()));
}

// The cut is tested twice: on the function alone, where a short text comes back unchanged, and
// through a start, which shows that the icon gets the cut text. The title has to be set before
// Start, because the first tip is made from it.
TEST_F(TrayTest, TipsAreCutTo63Bytes)
{
    const std::string longTitle(70, 'x');
    EXPECT_EQ(TrayTipText(longTitle), std::string(63, 'x'));
    EXPECT_EQ(TrayTipText("Pelivar"), "Pelivar");
    toolkit.SetTitle(longTitle);
    Start();
    EXPECT_EQ(toolkit.Tray().tip, std::string(63, 'x'));
}

TEST_F(TrayTest, RefreshOutcomesShowInTheTip)
{
    const struct {
        RefreshOutcome outcome;
        const char* tip;
    } cases[] = {
        {RefreshOutcome::Refreshing, "Refreshing...."},
        {RefreshOutcome::Failed, "Refresh error"},
        {RefreshOutcome::Refreshed, "Pelivar"},
    };
    // Another title shows that the tip after a good fetch is the program's name, not the title.
    toolkit.SetTitle("Rates");
    Start();
    for (const auto& c : cases) {
        // The outcome is handed straight to the engine's callback, so no fetch, clock or stored
        // file plays a part in which tip appears.
        Engine().OnRefresh(c.outcome);
        EXPECT_EQ(toolkit.Tray().tip, c.tip);
    }
}

// An empty folder name without a problem text is a quiet state: no path is built from it, the
// timer stays off and nobody is told. The next test has the same empty folder with a problem text,
// and there a message comes.
TEST_F(TrayTest, WithoutApplicationDataFolderNothingIsReadOrSaved)
{
    fakes.folders.appData.clear();
    Start();
    EXPECT_TRUE(Engine().RatesFile.empty());
    EXPECT_FALSE(RefreshTimer().Enabled());
    // Destroying the program is what saves the settings, so the checks for reports and for an
    // empty home folder mean something only after this.
    form.reset();
    EXPECT_TRUE(toolkit.errorReports.empty());
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(home.Listing(), "");
}

TEST_F(TrayTest, AFolderThatCannotBeUsedIsNamedAtTheStart)
{
    fakes.folders.appData.clear();
    fakes.folders.problem = "the folder name cannot be used: C:\\users\\x is 300 characters long";
    Start();
    ASSERT_EQ(toolkit.messages.size(), 1u);
    // The program adds the full stop itself; the problem text comes without one.
    EXPECT_EQ(toolkit.messages[0], fakes.folders.problem + ".");
    EXPECT_EQ(toolkit.messageKinds[0], MessageKind::Error);
    EXPECT_TRUE(Engine().RatesFile.empty());
    form.reset();
    EXPECT_EQ(home.Listing(), "");
}

// The value must be the whole word "auto" in any letter case: "automatic" and "1" leave the timer
// off, as does an empty file. The interval is 600000 ms, ten minutes, even while the timer is off.
TEST_F(TrayTest, RefreshTimerRunsOnlyWithAutoRefresh)
{
    struct Case {
        const char* settings;
        bool on;
    } cases[] = {
        {"[options]\nrefreshtype=auto\n", true},
        {"[options]\nrefreshtype=AUTO\n", true},
        {"[options]\nrefreshtype=Auto\n", true},
        {"[options]\nrefreshtype=click\n", false},
        {"[options]\nrefreshtype=automatic\n", false},
        {"[options]\nrefreshtype=1\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        // Each case has its own toolkit and program, because the settings are read while the
        // program is built. The program is declared second and so is destroyed first, while its
        // toolkit still exists. What it saves then is overwritten by the next case's
        // WriteSettings.
        FakeToolkit ownToolkit;
        TrayProgram ownForm(ownToolkit, platform);
        EXPECT_EQ(ownToolkit.TimerFor("refresh").Enabled(), c.on);
        EXPECT_EQ(ownToolkit.TimerFor("refresh").Interval(), 600000);
    }
}

TEST_F(TrayTest, RefreshTimerTickRunsTheCheckAndErrorsDoNotStopIt)
{
    WriteSettings("[options]\nrefreshtype=auto\n");
    Start();
    AfterRefreshTime();
    // One millisecond short of the interval nothing has happened; the next millisecond brings the
    // tick.
    toolkit.AdvanceTime(599999);
    EXPECT_FALSE(Logged("tray.tip"));
    toolkit.AdvanceTime(1);
    EXPECT_EQ(toolkit.Tray().tip, "Refreshing....");
    // The tick only queues the fetch, and the tip says so. The work runs here, and as nothing is
    // served it ends in the error tip.
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(toolkit.Tray().tip, "Refresh error");

    // The date is in the wrong form, so the next tick's check fails while reading it, before any
    // fetch. The error goes to the report and the timer must stay on for the ticks after it.
    WriteBytes(RatesFile(), RatesDocument("02.12.2009", "<Rate currency=\"EUR\">4.9771</Rate>"));
    toolkit.AdvanceTime(600000);
    EXPECT_EQ(toolkit.errorReports, std::vector<std::string>{"'02.12.2009' is not a valid date."});
    EXPECT_TRUE(RefreshTimer().Enabled());
}

TEST_F(TrayTest, RightClickStartsTheCheckThenOpensMenuAtTheClick)
{
    CreateProgramFolder();
    // Yesterday's rates make a fetch due once the refresh time has passed, but not at the first
    // click below, which only brings up a pop-up for the right click to hide.
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    Start();
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    AfterRefreshTime();
    toolkit.log.clear();

    toolkit.ClickTray(TrayMouse::RightButtonDown, {600, 800});

    // The order matters: the pop-up goes first, then the fetch is queued, and the menu opens last
    // without waiting for it. The fetch is still pending when the menu is up, which is why
    // RunBackgroundWork finds one job afterwards.
    const std::vector<std::string> expected = {
        "form.hide", "form.front", "tray.tip Refreshing....", "background", "menu 600,800",
    };
    EXPECT_EQ(toolkit.log, expected);
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(toolkit.Tray().tip, "Refresh error");
    // The rates' rows, a separator, then the commands.
    const std::vector<std::string> commands = {"-",        "&Refresh", "&History", "&Invoice rate...",
                                               "&Options", "&About",   "&Exit"};
    const std::vector<std::string> captions = toolkit.Menu().Captions();
    ASSERT_GT(captions.size(), commands.size());
    // Only the end of the list is compared, since the rows of rates before it depend on the stored
    // document.
    EXPECT_EQ(std::vector<std::string>(captions.end() - commands.size(), captions.end()), commands);
}

TEST_F(TrayTest, HostDrawnMenuRunsTheCheckFirstAndTheProgramOpensNoMenuOfItsOwn)
{
    CreateProgramFolder();
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    Start();
    // The icon holds the program's menu, so that a host which draws menus itself can show it; the
    // same object is expected back from OpenHostMenu.
    ASSERT_NE(toolkit.Tray().contextMenu, nullptr);
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    AfterRefreshTime();
    toolkit.log.clear();

    FakePopupMenu& menu = toolkit.Tray().OpenHostMenu();

    EXPECT_EQ(&menu, &toolkit.Menu());
    EXPECT_FALSE(Popup().visible);
    // The space at the end matters: the program's own menu is logged as "menu x,y", the host's as
    // "menu.host", and only the first must be absent.
    EXPECT_FALSE(Logged("menu "));  // the host draws it
    const auto refreshing = std::find(toolkit.log.begin(), toolkit.log.end(), "tray.tip Refreshing....");
    const auto opened = std::find(toolkit.log.begin(), toolkit.log.end(), "menu.host");
    // A missing refresh entry fails here, as find then returns the end. A missing "menu.host"
    // would pass here for the same reason, so the next line rules it out.
    EXPECT_LT(refreshing, opened);
    EXPECT_NE(opened, toolkit.log.end());
    // A right click after the host menu opens the program's own menu again.
    toolkit.ClickTray(TrayMouse::RightButtonDown, {600, 800});
    EXPECT_TRUE(Logged("menu "));
}

TEST_F(TrayTest, ClickShowsTheStoredRatesAtOnceAndTheNewOnesWhenTheFetchEnds)
{
    CreateProgramFolder();
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate><Rate currency=\"USD\">4.3800</Rate>"));
    Start();
    AfterRefreshTime();

    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    EXPECT_TRUE(Popup().visible);
    EXPECT_NE(RatesLabel().caption.find(std::string("Date: ") + YesterdayText), std::string::npos);
    EXPECT_EQ(toolkit.Tray().tip, "Refreshing....");
    const Rect before = Popup().bounds;

    // A click while the fetch runs starts no second one, and still gives a fresh hold.
    toolkit.AdvanceTime(3000);
    // This click comes 3 s after the first, and the fetch ends 4 s later. At 7 s the first hold of
    // 5 s would be over, but the second has 1 s left, so the pop-up is still up when the new rates
    // arrive.
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    EXPECT_EQ(toolkit.BackgroundWaiting(), 1u);
    toolkit.AdvanceTime(4000);

    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(toolkit.Tray().tip, "Pelivar");
    EXPECT_TRUE(Popup().visible);
    EXPECT_NE(RatesLabel().caption.find(std::string("Date: ") + TodayText), std::string::npos);
    EXPECT_NE(RatesLabel().caption.find("USD"), std::string::npos);
    // One line more, in the same place above the click, and the person gets a whole hold.
    EXPECT_GT(Popup().bounds.height, before.height);
    // The bottom edge stays where it was and the top moves up by the added height.
    EXPECT_EQ(Popup().bounds.top + Popup().bounds.height, before.top + before.height);
    EXPECT_EQ(SlideTimer().Interval(), TrayProgram::HoldInterval);
    // One request for two clicks, and it is for the daily document, as the stored rates are only
    // one day behind.
    EXPECT_EQ(fakes.http.requested, std::vector<std::string>{RatesUrl});

    // Today's rates are stored: later clicks fetch nothing.
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    EXPECT_EQ(toolkit.BackgroundWaiting(), 0u);
}

// The settings file's url sends the tray program's fetches there (the ten-day document beside it
// after days away); one that is neither https nor on this computer is named at the start, and
// the built-in address serves instead.
TEST_F(TrayTest, TheUrlKeyNamesTheBankAndARefusedOneIsNamedAtTheStart)
{
    struct Case {
        const char* name;
        std::string url;
        std::string fetched;  // what the first click fetches
        bool named;
    } cases[] = {
        {"a mirror", "https://rates.example.com/bnr/nbrfxrates.xml",
         "https://rates.example.com/bnr/nbrfxrates10days.xml", false},
        {"plain http on the network", "http://example.org/nbrfxrates.xml", TenDaysUrl(pelivar::RatesUrl), true},
    };
    const std::string daily = RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>");
    // The ten-day document is made from the daily one: its Cube element is copied, the copy gets
    // yesterday's date, and it is put in right after the first. The 7 is the length of "</Cube>"
    // and the 10 that of a date such as 2026-12-15.
    const std::string cube = daily.substr(daily.find("<Cube"), daily.find("</Cube>") + 7 - daily.find("<Cube"));
    std::string older = cube;
    older.replace(older.find(TodayText), 10, YesterdayText);
    const std::string tenDays =
        daily.substr(0, daily.find("</Cube>") + 7) + older + daily.substr(daily.find("</Cube>") + 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("[options]\nurl=" + c.url + "\n");
        // Rates two weeks old make the program ask for the ten-day document instead of the daily
        // one.
        WriteBytes(RatesFile(), RatesDocument("2026-12-01", "<Rate currency=\"EUR\">4.9771</Rate>"));
        fakes.http.requested.clear();
        fakes.http.answers = {{c.fetched, {200, tenDays}}};
        toolkit.messages.clear();
        AfterRefreshTime();
        // The program is built here, after the case's settings are written, because it reads the
        // url and reports a refused one while starting.
        form = std::make_unique<TrayProgram>(toolkit, platform);
        form->AttachDialogs(optionDlg, aboutBox);
        form->Engine().MakeWorkerPlatform = [this] { return fakes.Worker(); };
        if (c.named) {
            ASSERT_EQ(toolkit.messages.size(), 1u);
            EXPECT_EQ(toolkit.messages[0], Engine().UrlProblem + ".");
            EXPECT_NE(toolkit.messages[0].find(c.url), std::string::npos);
            EXPECT_EQ(toolkit.messageKinds[0], MessageKind::Error);
        } else {
            EXPECT_TRUE(toolkit.messages.empty());
        }

        toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
        EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
        EXPECT_EQ(fakes.http.requested, std::vector<std::string>{c.fetched});
        EXPECT_NE(RatesLabel().caption.find(std::string("Date: ") + TodayText), std::string::npos);
        // The old program must be gone before the next round. Otherwise the assignment to form
        // would build the new one first, and the old one would save its settings only after that.
        form.reset();
    }
}

TEST_F(TrayTest, ExitDuringAFetchCancelsItAndKeepsTheStoredRates)
{
    CreateProgramFolder();
    const std::string stored = RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9771</Rate>");
    WriteBytes(RatesFile(), stored);
    // A good document is served on purpose: if the cancelled fetch still ran, it would be
    // requested and would replace the stored bytes.
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"));
    Start();
    AfterRefreshTime();
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    ASSERT_TRUE(toolkit.Menu().Choose("&Exit"));
    EXPECT_TRUE(toolkit.terminated);

    toolkit.RunBackgroundWork();  // the worker finds its fetch cancelled
    EXPECT_TRUE(fakes.http.requested.empty());
    EXPECT_EQ(ReadBytes(RatesFile()), stored);
}

TEST_F(TrayTest, AFirstRunFetchesAtOnceWhateverTheTime)
{
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"));
    Start();  // nothing stored, 10:00, before the refresh time
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    EXPECT_NE(RatesLabel().caption.find(NoDataText), std::string::npos);
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_NE(RatesLabel().caption.find("5.0960"), std::string::npos);
}

TEST_F(TrayTest, OtherTrayEventsDoNothing)
{
    Start();
    toolkit.log.clear();
    toolkit.ClickTray(TrayMouse::Other, {500, 700});
    EXPECT_TRUE(toolkit.log.empty());
}

// The stored date is read before anything is shown, so a date that cannot be parsed stops either
// click early: no pop-up, no menu, no changed tip, only the report. Both clicks go to the same
// program, so the second also shows that the first error left it working.
TEST_F(TrayTest, MalformedStoredDateEndsTheClickInTheErrorReport)
{
    struct Case {
        const char* name;
        TrayMouse button;
    } cases[] = {{"left: no pop-up", TrayMouse::LeftButtonDown}, {"right: no menu", TrayMouse::RightButtonDown}};
    CreateProgramFolder();
    WriteBytes(RatesFile(), RatesDocument("02.12.2009", "<Rate currency=\"EUR\">4.9771</Rate>"));
    Start();
    AfterRefreshTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit.log.clear();
        toolkit.errorReports.clear();
        toolkit.ClickTray(c.button, {500, 700});
        EXPECT_EQ(toolkit.errorReports, std::vector<std::string>{"'02.12.2009' is not a valid date."});
        EXPECT_FALSE(Logged("form.show"));
        EXPECT_FALSE(Logged("menu"));
        EXPECT_FALSE(Logged("tray.tip"));
        EXPECT_FALSE(Popup().visible);
        EXPECT_FALSE(SlideTimer().Enabled());
    }
    // The program goes on: with a good document the next click shows the pop-up.
    WriteBytes(RatesFile(), RatesDocument(TodayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    EXPECT_TRUE(Popup().visible);
}

TEST_F(TrayTest, ExitEndsTheLoopSavesSettingsAndRemovesIcon)
{
    WriteSettings("; kept\n[options]\npath=" + ProgramFolder() + "\nrefreshtype=click\n");
    // RunProgram builds its own program, so Start is not used; this function stands in for the
    // event loop and chooses Exit from inside it.
    toolkit.onRun = [this] {
        EXPECT_TRUE(toolkit.Tray().added);
        toolkit.ClickTray(TrayMouse::RightButtonDown, {10, 10});
        EXPECT_TRUE(toolkit.Menu().Choose("&Exit"));
    };
    EXPECT_EQ(pelivar::RunProgram(toolkit, platform), 0);

    EXPECT_TRUE(toolkit.terminated);
    ASSERT_GE(toolkit.log.size(), 2u);
    // The icon's removal is the last thing logged.
    EXPECT_EQ(toolkit.log.back(), "tray.remove");
    EXPECT_EQ(toolkit.Title(), ApplicationTitle(platform.folders->ExecutableName()));
    EXPECT_TRUE(toolkit.errorReports.empty());

    const std::string saved = ReadBytes(SettingsFile());
    // The file had no currency key; the default is written out with the values that were read.
    EXPECT_NE(saved.find("currency=EUR,USD"), std::string::npos) << saved;
    EXPECT_NE(saved.find("path=" + ProgramFolder()), std::string::npos) << saved;
    EXPECT_NE(saved.find("refreshtype=click"), std::string::npos) << saved;
    // Searching backwards from position 0 can match only at the very start, so this says the
    // comment line is still the first in the file.
    EXPECT_EQ(saved.rfind("; kept", 0), 0u) << saved;
    RatesEngine reader(platform);
    reader.LoadSettings(SettingsFile());
    EXPECT_EQ(reader.Currencies, "EUR,USD");
    // Times are fractions of a day, so 1e-6 allows for less than a tenth of a second lost in
    // writing the time as text.
    EXPECT_NEAR(TimeOfDay(reader.RefreshTime), EncodeTime(13, 30, 2), 1e-6);
}

TEST_F(TrayTest, SettingsThatCannotBeSavedAtExitAreReportedAndIconStillGoes)
{
    CreateProgramFolder();
    ASSERT_TRUE(std::filesystem::create_directory(SettingsFile()));  // a folder in the file's place refuses writes
    Start();
    // The failed save happens while the program is being destroyed; it has to end as a report
    // there, or the icon would not be removed.
    form.reset();
    EXPECT_EQ(toolkit.errorReports, std::vector<std::string>{"Unable to write to " + SettingsFile() + "."});
    EXPECT_TRUE(Logged("tray.remove"));
}

// A stored file whose open would wait (a FIFO, a stale mount) is no file: the program starts with
// the defaults and no rates, and the first fetch stores its document in the FIFO's place.
TEST_F(TrayTest, StoredFilesThatWouldBlockReadAsNone)
{
    CreateProgramFolder();
    // Opening a FIFO to read normally waits for a writer, so a start that simply opened one of
    // these three files would hang the test.
    for (const char* name : {"exval.ini", "exrate.xml", "refresh.ini"}) {
        if (!MakeFifo(InProgramFolder(name)))
            GTEST_SKIP() << "no FIFOs on this system";
    }
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"));
    Start();
    EXPECT_EQ(Engine().Currencies, "EUR,USD");
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
    EXPECT_TRUE(Popup().visible);
    EXPECT_NE(RatesLabel().caption.find(NoDataText), std::string::npos);
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_NE(RatesLabel().caption.find("5.0960"), std::string::npos);
    // The fetched rates replace the FIFO with an ordinary file, unlike the settings, whose save is
    // refused.
    EXPECT_TRUE(std::filesystem::is_regular_file(RatesFile()));
    // The settings are not written through the FIFO, and say so at exit.
    form.reset();
    EXPECT_EQ(toolkit.errorReports, std::vector<std::string>{"Unable to write to " + SettingsFile() + "."});
}

}  // namespace
}  // namespace pelivar::test
