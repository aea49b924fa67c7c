// Where no tray shows the icon: the rates in a window of their own, and later starts of the
// program answered by the running one.

#include "engine/InstanceLock.h"
#include "tests/ui/FormsFixture.h"
#include "ui/NoTrayWindow.h"

namespace pelivar::test {
namespace {

// Each test starts the program, tells the fake tray whether it is running and moves the fake clock
// to the moment of the tray check. It then reads the window through its labels and buttons. A
// second start of the program is played by asking under the instance lock's name, without another
// process.
class NoTrayTest : public FormsFixture {
protected:
    // Stores today's rates, so opening the window finds nothing to fetch and background work comes
    // only from what a test does itself.
    void StartWithRates()
    {
        CreateProgramFolder();
        WriteBytes(RatesFile(), RatesDocument(TodayText,
                                              "<Rate currency=\"EUR\">4.9771</Rate>"
                                              "<Rate currency=\"USD\">4.3012</Rate>"));
        Start();
    }
    // The window's texts top to bottom, as a person reads them.
    std::vector<std::string> Texts(const FakeFormWindow& window) const
    {
        // A list of pointers of its own, so sorting leaves the window's labels in their order.
        std::vector<const FakeLabel*> texts(window.labels.begin(), window.labels.end());
        // Stable, so labels at the same height keep the order the window holds them in and the
        // result is the same on each run.
        std::stable_sort(texts.begin(), texts.end(),
                         [](const FakeLabel* a, const FakeLabel* b) { return a->bounds.top < b->bounds.top; });
        std::vector<std::string> lines;
        for (const FakeLabel* text : texts)
            lines.push_back(text->caption);
        return lines;
    }
    // The caption must match exactly, ampersand included. When no button has it, the failure is
    // recorded and the first button returned, since a reference has to refer to something; the
    // test then goes on with the wrong button.
    FakeFormButton& Button(const FakeFormWindow& window, const std::string& caption) const
    {
        for (FakeFormButton* button : window.buttons)
            if (button->text == caption)
                return *button;
        ADD_FAILURE() << "no button " << caption;
        return *window.buttons.at(0);
    }
    // The later start's request, as a second start of the same program folder sends it.
    bool AskAsLaterStart() { return toolkit.AskRunningProgram(InstanceLockName(Engine().ProgramFolder())); }
};

TEST_F(NoTrayTest, WithoutATrayTheRatesShowInAWindowAfterThreeSeconds)
{
    toolkit.SetTitle("pelivar");  // the executable's name on Linux
    StartWithRates();
    toolkit.Tray().trayRunning = false;
    // One step before the check is due there must be no window yet; the single step below brings
    // it.
    toolkit.AdvanceTime(TrayProgram::TrayCheckInterval - 1);
    EXPECT_TRUE(toolkit.formWindows.empty());
    toolkit.AdvanceTime(1);
    ASSERT_EQ(toolkit.formWindows.size(), 1u);
    const FakeFormWindow& window = toolkit.FormWindowAt();
    EXPECT_TRUE(window.visible);
    // Written with a capital, although the toolkit's title was set in small letters above.
    EXPECT_EQ(window.title, "Pelivar");
    std::vector<std::string> expected{"Exchange rates (RON):", "   1 EUR= 4.9771", "   1 USD= 4.3012",
                                      "Date: " + std::string(TodayText)};
    // The notice for desktops other than GNOME follows the rates, one label for each line.
    for (const std::string& line : NoTrayNotice(false))
        expected.push_back(line);
    EXPECT_EQ(Texts(window), expected);
    std::vector<std::string> captions;
    for (const FakeFormButton* button : window.buttons)
        captions.push_back(button->text);
    EXPECT_EQ(captions,
              (std::vector<std::string>{"&Refresh", "&History", "&Invoice rate...", "&Options", "&About", "&Exit"}));
    // Laid out inside its client area, no control over another.
    for (const auto& [kind, bounds] : window.placed) {
        EXPECT_GE(bounds->left, 0) << kind;
        EXPECT_LE(bounds->left + bounds->width, window.clientSize.width) << kind;
        EXPECT_LE(bounds->top + bounds->height, window.clientSize.height) << kind;
        for (const auto& [otherKind, other] : window.placed) {
            // A control is not compared with itself, which would count as an overlap.
            if (other != bounds) {
                // Two controls are apart if one ends where the other begins or before it, in
                // height or in width. Touching edges are allowed: a bottom at 40 and a top at 40
                // do not overlap.
                EXPECT_TRUE(bounds->top + bounds->height <= other->top || other->top + other->height <= bounds->top ||
                            bounds->left + bounds->width <= other->left || other->left + other->width <= bounds->left)
                    << kind << " " << ToString(*bounds) << " overlaps " << otherKind << " " << ToString(*other);
            }
        }
    }
    // The check runs once: the timer is off.
    EXPECT_FALSE(toolkit.TimerFor("tray check").Enabled());
}

TEST_F(NoTrayTest, EscClosesTheWindowAndTheProgramRunsOn)
{
    StartWithRates();
    toolkit.Tray().trayRunning = false;
    toolkit.AdvanceTime(TrayProgram::TrayCheckInterval);
    ASSERT_EQ(toolkit.formWindows.size(), 1u);
    FakeFormWindow& window = toolkit.FormWindowAt();
    EXPECT_TRUE(window.PressEscape());
    EXPECT_FALSE(window.visible);
    // Closing the window is not Exit: the program stays to answer later starts.
    EXPECT_FALSE(toolkit.terminated);
}

TEST_F(NoTrayTest, WithATrayNoWindowShows)
{
    StartWithRates();
    // Far beyond the check interval, so a window that came late would be seen as well.
    toolkit.AdvanceTime(60000);
    EXPECT_TRUE(toolkit.formWindows.empty());
    EXPECT_FALSE(Popup().visible);
}

TEST_F(NoTrayTest, TheWindowsButtonsRunTheMenusCommands)
{
    StartWithRates();
    toolkit.Tray().trayRunning = false;
    toolkit.AdvanceTime(TrayProgram::TrayCheckInterval);
    FakeFormWindow& window = toolkit.FormWindowAt();
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate><Rate currency=\"USD\">4.4000</Rate>"));
    Button(window, "&Refresh").Click();
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Successfully refreshed!"});
    // The new rates reach the window.
    EXPECT_EQ(Texts(window).at(1), "   1 EUR= 5.0960");
    EXPECT_EQ(Texts(window).at(2), "   1 USD= 4.4000");
    Button(window, "&Invoice rate...").Click();
    EXPECT_EQ(toolkit.formWindows.size(), 2u);
    EXPECT_TRUE(toolkit.FormWindowAt(1).visible);
    // Pressed last, since it ends the program.
    Button(window, "&Exit").Click();
    EXPECT_TRUE(toolkit.terminated);
}

TEST_F(NoTrayTest, ALaterStartShowsTheWindowAgainOrThePopupWhereATrayIs)
{
    StartWithRates();
    toolkit.Tray().trayRunning = false;
    toolkit.AdvanceTime(TrayProgram::TrayCheckInterval);
    FakeFormWindow& window = toolkit.FormWindowAt();
    // Closing only hides the window. The later start shows the same one again, which is why its
    // count of showings reaches 2.
    window.Close();
    ASSERT_TRUE(AskAsLaterStart());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.shows, 2);
    EXPECT_FALSE(Popup().visible);

    // A tray that starts later takes the icon; the window stays until it is closed, and the next
    // later start shows the pop-up by the tray.
    toolkit.Tray().trayRunning = true;
    // Closed first, so that the check below can tell that the later start did not bring it back.
    window.Close();
    ASSERT_TRUE(AskAsLaterStart());
    EXPECT_TRUE(Popup().visible);
    EXPECT_FALSE(window.visible);
    // The pop-up is in its hold, the wait before it slides away, as after a click on the tray.
    EXPECT_EQ(SlideTimer().Interval(), TrayProgram::HoldInterval);
}

TEST_F(NoTrayTest, LaterStartsOfAnotherProgramFolderAreNotAnswered)
{
    StartWithRates();
    EXPECT_EQ(toolkit.answeringAs, InstanceLockName(Engine().ProgramFolder()));
    // The lock's name comes from the program folder, so a folder with one more character gives a
    // name nobody answers to.
    EXPECT_FALSE(toolkit.AskRunningProgram(InstanceLockName(Engine().ProgramFolder() + "2")));
    EXPECT_FALSE(Popup().visible);
}

TEST_F(NoTrayTest, OpeningTheWindowRunsTheClicksRefreshCheck)
{
    // Nothing stored: the window opens with the no-data text and fetches at once.
    Start();
    toolkit.Tray().trayRunning = false;
    // Served before the clock moves, because the opening of the window starts the fetch.
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"));
    toolkit.AdvanceTime(TrayProgram::TrayCheckInterval);
    const FakeFormWindow& window = toolkit.FormWindowAt();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(Texts(window).at(1), "   1 EUR= 5.0960");
    // Nobody asked for this fetch, so its success is shown only by the new rates and not by a
    // message as after Refresh.
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST(NoTrayNotice, NamesTheExtensionOnGnomeOnly)
{
    // The text is a list separated by colons, and one entry must be exactly GNOME in capitals. So
    // ubuntu:GNOME counts and GNOME-Flashback does not; the empty last entry of sway:GNOME: does
    // no harm. A null pointer counts as no desktop.
    struct Case {
        const char* desktop;
        bool gnome;
    } cases[] = {
        {"GNOME", true},
        {"ubuntu:GNOME", true},
        {"GNOME:GNOME-Classic", true},
        {"GNOME-Flashback", false},
        {"KDE", false},
        {"XFCE", false},
        {"", false},
        {nullptr, false},
        {"gnome", false},
        {"sway:GNOME:", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGnomeDesktop(c.desktop), c.gnome) << (c.desktop ? c.desktop : "(none)");

    std::string gnome;
    // Joined with spaces, so a phrase is found even when the notice breaks it over two lines.
    for (const std::string& line : NoTrayNotice(true))
        gnome += line + " ";
    EXPECT_NE(gnome.find("No tray was found"), std::string::npos);
    EXPECT_NE(gnome.find("AppIndicator extension"), std::string::npos);
    EXPECT_NE(gnome.find("gnome-shell-extension-appindicator"), std::string::npos);
    EXPECT_NE(gnome.find("Extensions"), std::string::npos);
    for (const std::string& line : NoTrayNotice(false))
        EXPECT_EQ(line.find("GNOME"), std::string::npos) << line;
}

}  // namespace
}  // namespace pelivar::test
