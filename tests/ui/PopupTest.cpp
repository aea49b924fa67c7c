// The rates pop-up: the show sequence, its geometry, the hold and the slide.

#include <cmath>

#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "ui/AboutTexts.h"
#include "tests/ui/FormsFixture.h"

namespace pelivar::test {
namespace {

class PopupTest : public FormsFixture {
protected:
    // Shows the pop-up for a text block of the given size at the pointer. The default text with
    // the 25-pixel link under it and the 2-pixel frame around both makes a 150x145 pop-up.
    void ShowAt(Point pointer, Size text = {146, 116})
    {
        toolkit.textMetric = [text](const std::string&) { return text; };
        toolkit.ClickTray(TrayMouse::LeftButtonDown, pointer);
    }
};

TEST_F(PopupTest, PlacesWindowCentredAbovePointer)
{
    struct Case {
        const char* name;
        Point pointer;
        Size text;
        Rect window;
    } cases[] = {
        {"even width", {500, 700}, {146, 116}, {425, 545, 150, 145}},
        {"odd width rounds toward zero", {500, 700}, {147, 116}, {425, 545, 151, 145}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowAt(c.pointer, c.text);
        EXPECT_TRUE(Popup().visible);
        EXPECT_EQ(ToString(Popup().bounds), ToString(c.window));
        EXPECT_EQ(ToString(RatesLabel().bounds), ToString(Rect{0, 0, c.text.width, c.text.height}));
        EXPECT_EQ(ToString(MakerLink().bounds), ToString(Rect{0, c.text.height, c.text.width, 25}));
        EXPECT_EQ(SlideTimer().Interval(), 5000);
        EXPECT_TRUE(SlideTimer().Enabled());
    }
    EXPECT_EQ(Popup().innerBorder, 2);
}

TEST_F(PopupTest, SizesToTheCaptionFromTheStoredDocument)
{
    CreateProgramFolder();
    WriteBytes(RatesFile(), RatesDocument(TodayText,
                                          "<Rate currency=\"EUR\">4.9771</Rate>"
                                          "<Rate currency=\"HUF\" multiplier=\"100\">1.2345</Rate>"
                                          "<Rate currency=\"USD\">4.3012</Rate>"));
    Start();
    toolkit.charWidth = 6;
    toolkit.lineHeight = 13;
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});

    EXPECT_EQ(RatesLabel().caption,
              "Exchange rates (RON):\r\n   1 EUR= 4.9771\r\n   1 USD= 4.3012\r\n\r\nDate: "
              "2026-12-15\r\n");
    // Five lines, the widest is the header of 21 characters; the frame of 2 pixels goes round
    // the text and the link, so that the text ends inside the pop-up.
    EXPECT_EQ(ToString(Popup().bounds), ToString(Rect{500 - 65, 700 - 65 - 25 - 4 - 10, 126 + 4, 65 + 25 + 4}));
}

// The caption in each language: English keeps the bank's text byte for byte, Romanian writes a
// decimal comma and day.month.year, and leaves what is no number or no date as written.
TEST_F(PopupTest, TheCaptionWritesRatesAndTheDateAsTheLanguageDoes)
{
    struct Case {
        Language language;
        const char* date;
        const char* rates;
        const char* caption;
    };
    const Case cases[] = {
        {Language::English, "2026-12-15",
         "<Rate currency=\"EUR\">4.9771</Rate><Rate currency=\"HUF\" multiplier=\"100\">1.2345</Rate>"
         "<Rate currency=\"USD\">4.3</Rate>",
         "Exchange rates (RON):\r\n   1 EUR= 4.9771\r\n100 HUF= 1.2345\r\n   1 USD= 4.3\r\n\r\nDate: 2026-12-15\r\n"},
        {Language::Romanian, "2026-12-15",
         "<Rate currency=\"EUR\">4.9771</Rate><Rate currency=\"HUF\" multiplier=\"100\">1.2345</Rate>"
         "<Rate currency=\"USD\">4.3</Rate>",
         "Cursuri de referin\xc8\x9b\xc4\x83 (RON):\r\n   1 EUR= 4,9771\r\n100 HUF= 1,2345\r\n   1 USD= 4,3\r\n\r\n"
         "Data: 15.12.2026\r\n"},
        // What the bank would write wrongly is shown as written, in either language.
        {Language::English, "15 Dec 2026", "<Rate currency=\"EUR\">n/a</Rate><Rate currency=\"USD\">1.2.3</Rate>",
         "Exchange rates (RON):\r\n   1 EUR= n/a\r\n   1 USD= 1.2.3\r\n\r\nDate: 15 Dec 2026\r\n"},
        {Language::Romanian, "15 Dec 2026", "<Rate currency=\"EUR\">n/a</Rate><Rate currency=\"USD\">1.2.3</Rate>",
         "Cursuri de referin\xc8\x9b\xc4\x83 (RON):\r\n   1 EUR= n/a\r\n   1 USD= 1.2.3\r\n\r\nData: 15 Dec 2026\r\n"},
    };
    CreateProgramFolder();
    WriteSettings("[options]\ncurrency=EUR,HUF,USD\n");
    Start();
    const ScopeExit english([] { UseLanguage(Language::English); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        UseLanguage(c.language);
        WriteBytes(RatesFile(), RatesDocument(c.date, c.rates));
        toolkit.ClickTray(TrayMouse::LeftButtonDown, {500, 700});
        EXPECT_EQ(RatesLabel().caption, c.caption);
    }
}

TEST_F(PopupTest, ShowSequenceHidesShowsThenStartsTheFetch)
{
    Start();
    ShowAt({100, 200});
    toolkit.RunBackgroundWork();  // the first run's fetch, which finds no answer
    AfterRefreshTime();
    toolkit.log.clear();

    ShowAt({500, 700});

    const std::vector<std::string> expected = {
        "form.hide", "form.bounds 425,545,150x145", "form.show", "tray.tip Refreshing....", "background",
    };
    EXPECT_EQ(toolkit.log, expected);
}

TEST_F(PopupTest, HoldsFiveSecondsThenSlidesOnePixelPerTickAndHidesOnTheTickAfter)
{
    Start();
    ShowAt({500, 700});
    toolkit.AdvanceTime(4999);
    EXPECT_EQ(Popup().bounds.top, 545);
    EXPECT_EQ(SlideTimer().Interval(), 5000);

    toolkit.AdvanceTime(1);  // the hold ends and the first step is taken in the same tick
    EXPECT_EQ(Popup().bounds.top, 546);
    EXPECT_EQ(SlideTimer().Interval(), 10);

    toolkit.AdvanceTime(9);
    EXPECT_EQ(Popup().bounds.top, 546);
    toolkit.AdvanceTime(1 + 153 * 10);
    EXPECT_EQ(Popup().bounds.top, 700);
    EXPECT_TRUE(Popup().visible);

    toolkit.AdvanceTime(10);
    EXPECT_FALSE(Popup().visible);
    EXPECT_FALSE(SlideTimer().Enabled());
    EXPECT_EQ(Popup().bounds.top, 700);

    // Every pixel from 545 to 700 was visited once, in order; only the top moved.
    std::vector<int> expected;
    for (int top = 545; top <= 700; ++top)
        expected.push_back(top);
    EXPECT_EQ(Popup().tops, expected);
    EXPECT_EQ(ToString(Popup().bounds), ToString(Rect{425, 700, 150, 145}));
}

// Sliding down to the icon, the pop-up comes to lie over it and takes the presses meant for the
// icon: a right press on it, held still or sliding, opens the menu there as the icon's does.
TEST_F(PopupTest, RightPressOnThePopupOpensTheMenuLikeTheIcons)
{
    struct Case {
        const char* when;
        int after;  // ms after the left click
    };
    const Case cases[] = {{"held still", 1000}, {"as the slide starts", 5000}, {"over the icon", 5000 + 150 * 10}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        ShowAt({500, 700});
        toolkit.AdvanceTime(c.after);
        ASSERT_TRUE(Popup().visible);
        toolkit.log.clear();
        Popup().PressRightButton({500, 700});
        EXPECT_FALSE(Popup().visible);
        EXPECT_TRUE(Logged("menu 500,700"));
        EXPECT_EQ(toolkit.Menu().Captions().back(), "&Exit");
    }
}

TEST_F(PopupTest, NoDataCaptionSaysWhatTheProgramDoesAboutIt)
{
    Start();
    ShowAt({500, 700});  // a first start: nothing stored, the fetch runs
    const std::string noData = "Exchange rates (RON):\r\nNu sunt date disponibile\r\nDate: \r\n";
    EXPECT_EQ(RatesLabel().caption, noData + "Fetching the rates from rates.test\xe2\x80\xa6\r\n");

    toolkit.RunBackgroundWork();  // no answer: the cause, in the companion's words
    EXPECT_EQ(RatesLabel().caption, noData + "could not connect to rates.test\r\n");

    Serve("<html>busy</html>", 503);
    ShowAt({500, 700});
    EXPECT_EQ(RatesLabel().caption, noData + "Fetching the rates from rates.test\xe2\x80\xa6\r\n");
    toolkit.RunBackgroundWork();
    EXPECT_EQ(RatesLabel().caption, noData + "HTTP 503\r\n");

    // Rates stored: the written caption, nothing added.
    Serve(RatesDocument(TodayText, "<Rate currency=\"EUR\">5.0960</Rate>"));
    ShowAt({500, 700});
    toolkit.RunBackgroundWork();
    EXPECT_EQ(RatesLabel().caption, "Exchange rates (RON):\r\n   1 EUR= 5.0960\r\n\r\nDate: 2026-12-15\r\n");
}

TEST_F(PopupTest, PointerRestingOnThePopupHoldsItAndTheHoldStartsAgainWhenItLeaves)
{
    Start();
    ShowAt({500, 700});  // the pop-up at 425,545, 150x145
    toolkit.AdvanceTime(3000);
    toolkit.cursor = {500, 600};  // onto the pop-up
    toolkit.AdvanceTime(60000);
    EXPECT_TRUE(Popup().visible);
    EXPECT_EQ(Popup().bounds.top, 545);

    toolkit.cursor = {500, 400};  // off it: five seconds more
    toolkit.AdvanceTime(100);
    toolkit.AdvanceTime(4999);
    EXPECT_EQ(Popup().bounds.top, 545);
    toolkit.AdvanceTime(1);
    EXPECT_EQ(Popup().bounds.top, 546);

    // Once sliding, a pointer over it changes nothing: the slide ends over the icon that was clicked.
    toolkit.cursor = {500, 650};
    toolkit.AdvanceTime(2000);
    EXPECT_FALSE(Popup().visible);

    // A click on the rates sends it away with the pointer on it.
    ShowAt({500, 700});
    toolkit.cursor = {500, 600};
    toolkit.AdvanceTime(6000);
    EXPECT_EQ(Popup().bounds.top, 545);
    RatesLabel().Click();
    toolkit.AdvanceTime(10 * 200);
    EXPECT_FALSE(Popup().visible);
}

TEST_F(PopupTest, SecondLeftClickRebuildsAtNewPointerWithFreshHold)
{
    struct Case {
        const char* name;
        long after;
    } cases[] = {{"during the hold", 1000}, {"during the slide", 5300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!form)
            Start();
        ShowAt({500, 700});
        toolkit.AdvanceTime(c.after);
        toolkit.log.clear();

        ShowAt({300, 400});
        ASSERT_FALSE(toolkit.log.empty());
        EXPECT_EQ(toolkit.log.front(), "form.hide");
        EXPECT_TRUE(Popup().visible);
        EXPECT_EQ(ToString(Popup().bounds), ToString(Rect{225, 245, 150, 145}));
        toolkit.AdvanceTime(4999);
        EXPECT_EQ(Popup().bounds.top, 245);
        toolkit.AdvanceTime(1);
        EXPECT_EQ(Popup().bounds.top, 246);
        toolkit.AdvanceTime(20000);
        EXPECT_FALSE(Popup().visible);
    }
}

TEST_F(PopupTest, ClickOnTheTextStartsTheSlide)
{
    struct Case {
        const char* name;
        long after;
        int top;  // top when the text is clicked
    } cases[] = {{"during the hold starts it at once", 1000, 545}, {"during the slide changes nothing", 5020, 548}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowAt({500, 700});
        toolkit.AdvanceTime(c.after);
        ASSERT_EQ(Popup().bounds.top, c.top);

        RatesLabel().Click();
        EXPECT_EQ(Popup().bounds.top, c.top);
        EXPECT_TRUE(Popup().visible);
        EXPECT_EQ(SlideTimer().Interval(), 10);
        toolkit.AdvanceTime(10);
        EXPECT_EQ(Popup().bounds.top, c.top + 1);
        toolkit.AdvanceTime(10 * 200);
        EXPECT_FALSE(Popup().visible);
    }
}

TEST_F(PopupTest, LinkOpensMakersPageAndPopupStays)
{
    Start();
    EXPECT_EQ(MakerLink().caption, MakerName);
    EXPECT_EQ(MakerLink().hint, MakerAddress);
    EXPECT_TRUE(MakerLink().handCursor);
    EXPECT_TRUE(MakerLink().font.underline);
    EXPECT_EQ(MakerLink().alignment, Alignment::Center);
    EXPECT_TRUE(RatesLabel().font.bold);
    // The text stands out from its panel, and the link lies on the same panel.
    const auto brightness = [](Color c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; };
    EXPECT_GT(std::abs(brightness(RatesLabel().textColor) - brightness(RatesLabel().background)), 100);
    EXPECT_EQ(brightness(MakerLink().background), brightness(RatesLabel().background));
    EXPECT_EQ(brightness(MakerLink().textColor), brightness(RatesLabel().textColor));

    ShowAt({500, 700});
    toolkit.AdvanceTime(1000);
    MakerLink().Click();
    EXPECT_EQ(toolkit.openedAddresses, std::vector<std::string>{MakerAddress});
    EXPECT_TRUE(Popup().visible);
    toolkit.AdvanceTime(4000);
    EXPECT_EQ(Popup().bounds.top, 546);
}

TEST_F(PopupTest, RightClickHidesTheShownPopup)
{
    Start();
    ShowAt({500, 700});
    toolkit.ClickTray(TrayMouse::RightButtonDown, {500, 700});
    EXPECT_FALSE(Popup().visible);
    // The timer notices on its next tick and stops.
    toolkit.AdvanceTime(5000);
    EXPECT_FALSE(SlideTimer().Enabled());
    EXPECT_FALSE(Popup().visible);
}

}  // namespace
}  // namespace pelivar::test
