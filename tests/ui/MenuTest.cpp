// The tray menu's commands: Refresh, Options (OK and Cancel), About.

#include <cctype>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "ui/AboutTexts.h"
#include "tests/ui/FormsFixture.h"

namespace pelivar::test {
namespace {

// Each test plays the user against a fake toolkit. What the user does in the next dialog is queued
// in toolkit.modalAnswers before the command that opens it is chosen. A fetch only waits until
// RunBackgroundWork is called, so a test can look at the state before and after it ends. Results
// are read from the toolkit's records (messages, copied texts, shown forms, log), from the engine
// and from the files on disk.
class MenuTest : public FormsFixture {
protected:
    // The right click comes first so that a menu is open to choose from. The caption must match
    // the row exactly, access-key ampersand and leading spaces included. ASSERT_TRUE leaves only
    // this helper when it fails, so the calling test still runs on.
    void Choose(const std::string& caption)
    {
        toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
        ASSERT_TRUE(toolkit.Menu().Choose(caption)) << caption;
    }
    // The user types currencies, sets the time and presses the button.
    static std::function<void(FakeFormWindow&)> Answer(const std::string& button, const std::string& currencies,
                                                       double timeOfDay)
    {
        // Captured by value, because the function runs when the dialog shows, after Answer has
        // returned and its parameters are gone. It returns nothing, as the ASSERT macros inside it
        // need.
        return [=](FakeFormWindow& dialog) {
            ASSERT_EQ(dialog.title, "Options");
            dialog.edits.at(0)->Type(currencies);
            dialog.timeFields.at(0)->time = timeOfDay;
            // Checked before the click below, which would otherwise go through a null pointer when
            // the dialog has no such button.
            ASSERT_NE(dialog.ButtonFor(button), nullptr) << button;
            dialog.ButtonFor(button)->Click();
        };
    }
    static std::function<void(FakeFormWindow&)> Ok(const std::string& currencies, double timeOfDay)
    {
        return Answer("OK", currencies, timeOfDay);
    }
    // Returns copies in the order the forms were shown, so a test can count the openings of one
    // dialog and compare its first showing with a later one, whatever else was shown between them.
    std::vector<ShownForm> Shown(const std::string& title) const
    {
        std::vector<ShownForm> shown;
        for (const ShownForm& form : toolkit.modalShown)
            if (form.title == title)
                shown.push_back(form);
        return shown;
    }
};

TEST_F(MenuTest, StartsWithTheRatesAsRowsOfTextAndFollowsNewOnes)
{
    CreateProgramFolder();
    // Stored before Start, so the first menu is built from the file alone, with no fetch run.
    WriteBytes(RatesFile(), RatesDocument(YesterdayText,
                                          "<Rate currency=\"EUR\">4.9771</Rate>"
                                          "<Rate currency=\"USD\">4.3012</Rate>"));
    Start();
    const std::vector<std::string> commands = {"&Refresh", "&History", "&Invoice rate...",
                                               "&Options", "&About",   "&Exit"};
    std::vector<std::string> expected = {"Exchange rates (RON):", "   1 EUR= 4.9771", "   1 USD= 4.3012",
                                         "Date: 2026-12-14", "-"};
    expected.insert(expected.end(), commands.begin(), commands.end());
    EXPECT_EQ(toolkit.Menu().Captions(), expected);
    // Rows 0 to 4 are the heading, two rates, the date and the separator. The commands start at
    // row 5.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NE(toolkit.Menu().items[i].kind, MenuItemKind::Command) << i;
    EXPECT_FALSE(toolkit.Menu().Choose("Exchange rates (RON):"));

    // A host opening the menu on a new day starts the fetch; its rows follow when it ends.
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0001</Rate><Rate currency=\"USD\">4.4</Rate>"));
    // The stored document is yesterday's. Once the refresh time has passed, opening the menu is
    // enough to start a fetch, with no Refresh chosen.
    AfterRefreshTime();
    toolkit.Tray().OpenHostMenu();
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    // The dollar rate stays 4.4 as the document writes it; it is not padded to four decimals.
    expected = {"Exchange rates (RON):", "   1 EUR= 5.0001", "   1 USD= 4.4", "Date: 2026-12-15", "-"};
    expected.insert(expected.end(), commands.begin(), commands.end());
    // The captions are read without opening the menu again, so the rows must have been replaced
    // when the fetch ended.
    EXPECT_EQ(toolkit.Menu().Captions(), expected);
}

// In Romanian the rows come from the catalogue, each with an access key of its own; the rate
// with a decimal comma and the date day.month.year.
TEST_F(MenuTest, RowsInRomanian)
{
    UseLanguage(Language::Romanian);
    // The language outlives the test, so it is put back on every way out, a failed ASSERT
    // included. Otherwise the tests that run next in this process would look for English captions
    // in a Romanian menu.
    const ScopeExit english([] { UseLanguage(Language::English); });
    CreateProgramFolder();
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    Start();
    // The hex escapes are the UTF-8 bytes of the Romanian letters. With one currency stored, the
    // heading, the rate, the date and the separator fill rows 0 to 3.
    const std::vector<std::string> expected = {"Cursuri de referin\xc8\x9b\xc4\x83 (RON):",
                                               "   1 EUR= 4,9771",
                                               "Data: 14.12.2026",
                                               "-",
                                               "&Actualizare",
                                               "&Istoric",
                                               "Curs pentru &factur\xc4\x83...",
                                               "&Op\xc8\x9biuni",
                                               "&Despre",
                                               "Ie\xc8\x99i&re"};
    EXPECT_EQ(toolkit.Menu().Captions(), expected);
    // Holds the access keys met so far. Insert reports false for a key already there, so two
    // commands sharing a letter fail the test. The captions give a, i, f, o, d and r; the last row
    // marks its r, since i is taken by the second command.
    std::set<char> keys;
    for (const std::string& row : std::vector<std::string>(expected.begin() + 4, expected.end()))
        EXPECT_TRUE(keys.insert(static_cast<char>(std::tolower(row.at(row.find('&') + 1)))).second) << row;
    // The rate row copies its rate as in English, written as the row shows it.
    toolkit.copied.clear();
    // The caption is the translated one, decimal comma included, as rows are chosen by the text
    // they show.
    Choose("   1 EUR= 4,9771");
    EXPECT_EQ(toolkit.copied, std::vector<std::string>{"4,9771"});
    Choose("&Despre");
    EXPECT_TRUE(Shown("About").empty());
    ASSERT_EQ(Shown("Despre").size(), 1u);
}

// The dialogs the menu opens speak the menu's language, each text whole within its control.
TEST_F(MenuTest, DialogsInRomanian)
{
    UseLanguage(Language::Romanian);
    const ScopeExit english([] { UseLanguage(Language::English); });
    Start();
    // Answers are used in the order the dialogs open: this one goes to the options dialog, the
    // next to the about box.
    toolkit.modalAnswers.push_back([](FakeFormWindow& dialog) {
        ASSERT_NE(dialog.ButtonFor("Anulare"), nullptr);
        dialog.ButtonFor("Anulare")->Click();
    });
    // An answer that touches nothing: the box is only shown, so that its texts are recorded.
    toolkit.modalAnswers.push_back([](FakeFormWindow&) {});
    Choose("&Op\xc8\x9biuni");
    Choose("&Despre");
    struct Case {
        std::string title;
        std::vector<std::string> labels;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"Op\xc8\x9biuni",
         {"Valute:", "Ora actualiz\xc4\x83rii (zilnic):", "Alerte:", "De exemplu: EUR > 5,10; USD < 4,30",
          "Arat\xc4\x83 \xc3\xaen bara de sus:", "Doar extensia AppIndicator din GNOME \xc3\xael arat\xc4\x83."},
         {"OK", "Anulare"}},
        {"Despre",
         {ProductNameText, std::string("Versiunea ") + PELIVAR_VERSION, CopyrightText,
          "Vizita\xc8\x9bi dunmarel.example/pelivar"},
         {"OK"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Shown(c.title).size(), 1u) << c.title;
        // A copy, not a reference: Shown returns a temporary vector that is gone at the end of
        // this statement.
        const ShownForm shown = Shown(c.title)[0];
        std::vector<std::string> labels;
        for (const ShownForm::Text& label : shown.labels) {
            labels.push_back(label.text);
            // Each label must be at least as wide as the toolkit measures its text in the label's
            // own font. A translation longer than the English text would otherwise be cut off.
            EXPECT_GE(label.bounds.width, toolkit.MeasureControl(DialogControl::Label, label.text, &label.font).width)
                << label.text;
        }
        std::vector<std::string> buttons;
        for (const ShownForm::Text& button : shown.buttons)
            buttons.push_back(button.text);
        EXPECT_EQ(labels, c.labels) << c.title;
        EXPECT_EQ(buttons, c.buttons) << c.title;
    }
}

TEST_F(MenuTest, RefreshThatFailsSaysSoAndKeepsTheStoredDocument)
{
    CreateProgramFolder();
    // No answer is served in this test, so the fetch ends with a failed connection.
    const std::string stored = RatesDocument("2026-12-14", "<Rate currency=\"EUR\">4.9771</Rate>");
    WriteBytes(RatesFile(), stored);
    Start();
    // Cleared after Start, so that the check for a changed tray tip at the end sees only what
    // Refresh did.
    toolkit.log.clear();
    Choose("&Refresh");
    EXPECT_TRUE(toolkit.messages.empty());  // the answer comes when the fetch ends
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(toolkit.messages,
              std::vector<std::string>{"Error! Tray again to refresh!\ncould not connect to rates.test"});
    EXPECT_EQ(toolkit.messageKinds, std::vector<MessageKind>{MessageKind::Error});
    // Compared byte for byte: a failed fetch must leave the stored file as it was.
    EXPECT_EQ(ReadBytes(RatesFile()), stored);
    EXPECT_FALSE(Logged("tray.tip"));
}

TEST_F(MenuTest, RefreshThatFailsNamesTheCauseOnASecondLine)
{
    // The first case fails by its status. The second arrives with status 200, so only a look at
    // the body can tell that it holds no rates.
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* cause;
    } cases[] = {
        {"a bank that is down", 503, "busy", "HTTP 503"},
        {"an answer that is no rates document", 200, "<html>maintenance</html>", "the answer is not a rates document"},
    };
    CreateProgramFolder();
    WriteBytes(RatesFile(), RatesDocument(TodayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The toolkit adds to these lists, so they are emptied for each case; the comparisons
        // below expect exactly one entry.
        toolkit.messages.clear();
        toolkit.messageKinds.clear();
        Serve(c.body, c.status);
        Choose("&Refresh");
        EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
        EXPECT_EQ(toolkit.messages, std::vector<std::string>{std::string("Error! Tray again to refresh!\n") + c.cause});
        EXPECT_EQ(toolkit.messageKinds, std::vector<MessageKind>{MessageKind::Error});
    }
    // A success says so with no icon of failure.
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"));
    // Drops the Error left by the last case, so the list compared below holds only the kind of the
    // success message.
    toolkit.messageKinds.clear();
    Choose("&Refresh");
    toolkit.RunBackgroundWork();
    EXPECT_EQ(toolkit.messageKinds, std::vector<MessageKind>{MessageKind::Plain});
}

TEST_F(MenuTest, ChoosingARateRowCopiesTheRateInRomanianForm)
{
    // The settings name the currencies in another order than the document does. The cases choose
    // rows by caption, so they do not depend on which order the menu follows.
    WriteSettings("[options]\ncurrency=EUR,USD,HUF\n");
    WriteBytes(RatesFile(), RatesDocument(TodayText,
                                          "<Rate currency=\"EUR\">5.0960</Rate>"
                                          "<Rate currency=\"HUF\" multiplier=\"100\">1.2711</Rate>"
                                          "<Rate currency=\"USD\">4.6</Rate>"));
    Start();
    // Copying only turns the decimal point into a comma and keeps the digits: 5.0960 gives 5,0960
    // and 4.6 gives 4,6. This holds although the menu itself is in English and shows points.
    struct Case {
        const char* row;
        const char* copied;  // nullptr: the row copies nothing
    } cases[] = {
        {"   1 EUR= 5.0960", "5,0960"}, {"100 HUF= 1.2711", "1,2711"},  // the rate per 100, as published
        {"   1 USD= 4.6", "4,6"},       {"Exchange rates (RON):", nullptr}, {"Date: 2026-12-15", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        toolkit.copied.clear();
        // Opened directly and not through Choose, which would report a failure for the heading and
        // the date, rows that must refuse to be chosen.
        toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
        EXPECT_EQ(toolkit.Menu().Choose(c.row), c.copied != nullptr);
        // For a row without a copied text the list must stay empty, so a refused row may not touch
        // the clipboard either.
        EXPECT_EQ(toolkit.copied, c.copied ? std::vector<std::string>{c.copied} : std::vector<std::string>{});
    }
    // Rows of information, not commands: shown as written, with no access key.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(toolkit.Menu().items[i].kind, MenuItemKind::Text) << i;
}

TEST_F(MenuTest, FirstRightClickWithNothingStoredOpensTheMenuAndSaysWhatIsHappening)
{
    // Neither a rates file nor a served answer exists here. The click has nothing to show, and the
    // fetch it starts must fail.
    Start();
    toolkit.log.clear();
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    EXPECT_TRUE(Logged("menu 500,700"));
    // With nothing stored, the no-data text stands in the place of the rates and the date is
    // empty. A fourth row tells the state of the fetch; its hex bytes are the UTF-8 ellipsis.
    const std::vector<std::string> fetching = {"Exchange rates (RON):", "Nu sunt date disponibile",
                                               "Date: ", "Fetching the rates from rates.test\xe2\x80\xa6"};
    std::vector<std::string> rows = toolkit.Menu().Captions();
    // Cuts off the separator and the commands, so that only the rows of information are compared.
    rows.resize(4);
    EXPECT_EQ(rows, fetching);

    // The fetch fails: the rows say why.
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    rows = toolkit.Menu().Captions();
    rows.resize(4);
    EXPECT_EQ(rows[3], "could not connect to rates.test");
    // The cause takes the place of the fetching text in the same single row, so the separator
    // keeps its position.
    EXPECT_EQ(toolkit.Menu().Captions()[4], "-");
}

TEST_F(MenuTest, RefreshFetchesWhateverTheDateAndSaysSo)
{
    // Holds a different currency from the stored document, so finding these bytes in the file
    // later proves that it was replaced.
    const std::string fresh = RatesDocument(TodayText, "<Rate currency=\"USD\">4.3012</Rate>");
    Serve(fresh);
    CreateProgramFolder();
    // Already today's: only the menu command fetches it again.
    WriteBytes(RatesFile(), RatesDocument(TodayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
    Start();
    toolkit.log.clear();

    Choose("&Refresh");
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Successfully refreshed!"});
    EXPECT_EQ(ReadBytes(RatesFile()), fresh);
    EXPECT_FALSE(Logged("tray.tip"));
    // Exactly one request: choosing Refresh also opens the menu, and that must not add a fetch of
    // its own.
    EXPECT_EQ(fakes.http.requested, std::vector<std::string>{RatesUrl});
}

TEST_F(MenuTest, RefreshAskedForDuringAFetchIsAnsweredByIt)
{
    struct Case {
        const char* name;
        bool automaticFirst;  // the left click of a new day starts the fetch, else a Refresh of today's
        int status;
        const char* answer;
        const char* tip;  // after the fetch; nullptr: the tip never changed
    } cases[] = {
        {"the automatic fetch", true, 200, "Successfully refreshed!", "Pelivar"},
        {"the automatic fetch, failing", true, 503, "Error! Tray again to refresh!\nHTTP 503", "Refresh error"},
        {"another Refresh", false, 200, "Successfully refreshed!", nullptr},
    };
    CreateProgramFolder();
    Start();
    // Past the refresh time, a stored document of yesterday makes a click start the fetch, while
    // one of today does not.
    AfterRefreshTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because a successful fetch has replaced it with today's. In
        // the last case it is today's already, so the right click inside Choose starts nothing and
        // the first Refresh is what begins the fetch.
        WriteBytes(RatesFile(),
                   RatesDocument(c.automaticFirst ? YesterdayText : TodayText, "<Rate currency=\"EUR\">4.9771</Rate>"));
        Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"), c.status);
        fakes.http.requested.clear();
        toolkit.messages.clear();
        toolkit.log.clear();
        if (c.automaticFirst)
            toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
        else
            Choose("&Refresh");
        // Two more requests while the fetch is still waiting. They must join it, not start another
        // one.
        Choose("&Refresh");
        Choose("&Refresh");
        EXPECT_EQ(toolkit.BackgroundWaiting(), 1u);  // never two at a time
        EXPECT_TRUE(toolkit.messages.empty());

        // One download, one answer to the Refreshes asked for while it ran.
        EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
        EXPECT_EQ(fakes.http.requested, std::vector<std::string>{RatesUrl});
        // One message for two Refreshes, or for three in the last case. A Refresh that joins an
        // automatic fetch gets its message when that fetch fails, too.
        EXPECT_EQ(toolkit.messages, std::vector<std::string>{c.answer});
        // A fetch started by the click sets the tip, to the program's name or to the error. One
        // started by Refresh leaves the tip alone, so there the log must hold no change.
        if (c.tip)
            EXPECT_EQ(toolkit.Tray().tip, c.tip);
        else
            EXPECT_FALSE(Logged("tray.tip"));
    }
}

TEST_F(MenuTest, RefreshWhoseWorkerBreaksOffSaysItFailed)
{
    CreateProgramFolder();
    const std::string stored = RatesDocument(TodayText, "<Rate currency=\"EUR\">4.9771</Rate>");
    WriteBytes(RatesFile(), stored);
    Start();
    // The worker gets its services from this function. Throwing here breaks it off before it can
    // download anything.
    Engine().MakeWorkerPlatform = []() -> Platform { throw std::runtime_error("no services on this thread"); };
    Choose("&Refresh");
    // The broken worker still counts as one finished piece of work; the exception must not escape
    // into this thread or leave the Refresh unanswered.
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    // The user reads a general cause, not the text of the exception.
    EXPECT_EQ(toolkit.messages,
              std::vector<std::string>{"Error! Tray again to refresh!\na broken answer from rates.test"});
    EXPECT_EQ(toolkit.messageKinds, std::vector<MessageKind>{MessageKind::Error});
    EXPECT_EQ(ReadBytes(RatesFile()), stored);
}

TEST_F(MenuTest, OptionsOkUpperCasesAsciiLettersAndSaves)
{
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"eur,usd", "EUR,USD"},
        {"eur, usd", "EUR, USD"},
        {"", ""},
        {"chf;gbp 1\xc3\xbc", "CHF;GBP 1\xc3\xbc"},  // only a-z change, other bytes stay
    };
    // A key the dialog has no field for. It must survive each save below.
    WriteSettings("[options]\nrefreshtype=click\n");
    Start();
    const double newTime = EncodeTime(8, 15, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Queued before the command, since the dialog is shown, answered and closed while Choose
        // runs.
        toolkit.modalAnswers.push_back(Ok(c.typed, newTime));
        Choose("&Options");
        EXPECT_EQ(Engine().Currencies, c.stored);
        EXPECT_NEAR(TimeOfDay(Engine().RefreshTime), newTime, 1e-6);

        // A second engine reads the file afresh, which proves that the values were saved and not
        // only changed in memory.
        RatesEngine reader(platform);
        reader.LoadSettings(SettingsFile());
        EXPECT_EQ(reader.Currencies, c.stored);
        EXPECT_NEAR(TimeOfDay(reader.RefreshTime), newTime, 1e-6);
        EXPECT_NE(ReadBytes(SettingsFile()).find("refreshtype=click"), std::string::npos);
    }
    EXPECT_TRUE(toolkit.errorReports.empty());
    // With refreshtype=click, setting a new time must not switch the timer on.
    EXPECT_FALSE(RefreshTimer().Enabled());
}

TEST_F(MenuTest, OptionsDialogShowsValuesInForceAndCancelChangesNothing)
{
    WriteSettings("[options]\ncurrency=EUR,USD\nrefreshtime=13:30:02\n");
    Start();
    toolkit.modalAnswers.push_back(Ok("gbp", EncodeTime(9, 0, 0)));
    Choose("&Options");
    // Taken after the first OK, so these are the values that Cancel must leave in force.
    const std::string savedFile = ReadBytes(SettingsFile());
    const double savedTime = Engine().RefreshTime;

    toolkit.modalAnswers.push_back(Answer("Cancel", "chf", EncodeTime(11, 0, 0)));
    Choose("&Options");
    EXPECT_EQ(Engine().Currencies, "GBP");
    // Compared exactly, without a tolerance: Cancel may not even rewrite the time with a rounded
    // copy.
    EXPECT_EQ(Engine().RefreshTime, savedTime);
    EXPECT_EQ(ReadBytes(SettingsFile()), savedFile);

    Choose("&Options");  // no answer queued: cancelled
    const std::vector<ShownForm> optionsShown = Shown("Options");
    ASSERT_EQ(optionsShown.size(), 3u);
    // Still the currencies from the file, although the answer typed gbp into this dialog: a shown
    // form records its values at opening, before the answer runs.
    EXPECT_EQ(optionsShown[0].edits.at(0).text, "EUR,USD");
    EXPECT_NEAR(optionsShown[0].times.at(0), EncodeTime(13, 30, 2), 1e-6);
    // The third opening shows what OK set, gbp in capitals and 9:00, and nothing of the chf and
    // 11:00 typed before Cancel.
    EXPECT_EQ(optionsShown[2].edits.at(0).text, "GBP");
    EXPECT_NEAR(optionsShown[2].times.at(0), EncodeTime(9, 0, 0), 1e-6);

    const ShownForm& shown = optionsShown[0];
    EXPECT_EQ(shown.title, "Options");
    ASSERT_EQ(shown.labels.size(), 6u);
    EXPECT_EQ(shown.labels[0].text, "Currencies:");
    EXPECT_EQ(shown.labels[1].text, "Refresh schedule (daily):");
    EXPECT_EQ(shown.labels[2].text, "Alerts:");
    EXPECT_EQ(shown.labels[4].text, "Show in the top bar:");
    EXPECT_EQ(shown.labels[5].text, "Only GNOME's AppIndicator extension shows it.");
    ASSERT_EQ(shown.buttons.size(), 2u);
    EXPECT_EQ(shown.buttons[0].text, "OK");
    EXPECT_EQ(shown.buttons[1].text, "Cancel");
    EXPECT_EQ(shown.defaultButton, "OK");
    EXPECT_EQ(shown.cancelButton, "Cancel");
    // The layout grown to the toolkit's texts, as the dialog lays out these values alone.
    OptionsDialog alone(toolkit);
    alone.currencies = shown.edits[0].text;
    alone.SetTime(shown.times[0]);
    alone.ShowModal();
    // Taken after ShowModal, which adds the form to the list. The form it is compared with lies in
    // the test's own copy, so the growing list does not disturb it.
    const ShownForm& fitted = toolkit.modalShown.back();
    EXPECT_EQ(shown.clientSize.width, fitted.clientSize.width);
    EXPECT_EQ(shown.clientSize.height, fitted.clientSize.height);
    EXPECT_EQ(ToString(shown.edits[0].bounds), ToString(fitted.edits[0].bounds));
    EXPECT_EQ(ToString(shown.timeBounds[0]), ToString(fitted.timeBounds[0]));
    EXPECT_EQ(ToString(shown.labels[1].bounds), ToString(fitted.labels[1].bounds));
}

TEST_F(MenuTest, OptionsThatCannotBeSavedAreReportedAndStayInForce)
{
    CreateProgramFolder();
    // A folder in the place of the settings file makes writing fail whatever rights the user
    // running the tests has.
    ASSERT_TRUE(std::filesystem::create_directory(SettingsFile()));
    Start();
    toolkit.modalAnswers.push_back(Ok("huf", EncodeTime(7, 0, 0)));
    Choose("&Options");
    EXPECT_EQ(toolkit.errorReports, std::vector<std::string>{"Unable to write to " + SettingsFile() + "."});
    // A failed save does not undo the dialog: the new values hold for the running program.
    EXPECT_EQ(Engine().Currencies, "HUF");
    EXPECT_NEAR(TimeOfDay(Engine().RefreshTime), EncodeTime(7, 0, 0), 1e-6);
}

TEST_F(MenuTest, TrayClicksWorkWhileTheDialogIsOpen)
{
    Start();
    // The answer runs while the dialog is open, so this click arrives in the middle of the modal
    // call.
    toolkit.modalAnswers.push_back([this](FakeFormWindow&) {
        toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
        EXPECT_TRUE(Popup().visible);
    });
    Choose("&Options");
    EXPECT_TRUE(Popup().visible);
}

TEST_F(MenuTest, DialogsAskedForAgainWhileOpenAreNotOpenedTwice)
{
    Start();
    // The answers nest: this one chooses About before it finishes, so the second answer runs
    // inside it while both dialogs are open. OK comes last because it closes the options dialog.
    toolkit.modalAnswers.push_back([this](FakeFormWindow& dialog) {
        Choose("&Options");
        // Counts the first showing and the one that brought it forward; a second dialog would
        // leave this at 1.
        EXPECT_EQ(dialog.shows, 2) << "the open dialog comes to the front";
        Choose("&About");
        Ok("gbp", EncodeTime(9, 0, 0))(dialog);
    });
    toolkit.modalAnswers.push_back([this](FakeFormWindow& box) {
        Choose("&About");
        EXPECT_EQ(box.shows, 2) << "the open box comes to the front";
    });
    Choose("&Options");
    EXPECT_EQ(Shown("Options").size(), 1u);
    EXPECT_EQ(Shown("About").size(), 1u);
    EXPECT_EQ(Engine().Currencies, "GBP");
    EXPECT_TRUE(toolkit.errorReports.empty());
}

TEST_F(MenuTest, AboutShowsTheBoxAndItsLinkOpensTheMakersPage)
{
    Start();
    toolkit.modalAnswers.push_back([](FakeFormWindow& box) {
        // Stops here if a label is missing, as the lines below use the fourth one, the link.
        ASSERT_EQ(box.labels.size(), 4u);
        EXPECT_TRUE(box.labels[3]->link);
        box.labels[3]->Click();
        EXPECT_TRUE(box.visible) << "the box stays open";
    });
    Choose("&About");
    ASSERT_EQ(Shown("About").size(), 1u);
    const ShownForm shown = Shown("About")[0];
    EXPECT_EQ(shown.title, "About");
    ASSERT_EQ(shown.labels.size(), 4u);
    EXPECT_EQ(shown.labels[0].text, ProductNameText);
    // The build's version, the one the packages and pelivar-rates --version carry.
    EXPECT_EQ(shown.labels[1].text, std::string("Version ") + PELIVAR_VERSION);
    EXPECT_EQ(shown.labels[2].text, CopyrightText);
    EXPECT_EQ(shown.labels[3].text, LinkText);
    EXPECT_EQ(shown.linkHint, MakerAddress);
    ASSERT_EQ(shown.buttons.size(), 1u);
    EXPECT_EQ(shown.buttons[0].text, "OK");
    // One click opens one address, the same one the link gives as its hint.
    EXPECT_EQ(toolkit.openedAddresses, std::vector<std::string>{MakerAddress});
}

}  // namespace
}  // namespace pelivar::test
