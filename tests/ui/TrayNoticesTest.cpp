// What the tray icon tells without a click, through the tray program on the fake toolkit: the
// notice of a new fixing (once, replaced, withdrawn, clicked), none with notices off, the
// tooltip's body, the label and the stale mark.

#include "tests/ui/FormsFixture.h"

namespace pelivar::test {
namespace {

class TrayNoticesTest : public FormsFixture {
protected:
    // A stored fixing of yesterday, the given settings, the program started after the refresh time.
    void StartWith(const std::string& settings)
    {
        WriteSettings("[options]\ncurrency=EUR,USD\n" + settings);
        WriteBytes(RatesFile(), RatesDocument(YesterdayText,
                                              "<Rate currency=\"EUR\">5.0948</Rate>"
                                              "<Rate currency=\"USD\">4.3870</Rate>"));
        AfterRefreshTime();
        Start();
    }
    // The refresh timer's tick and the fetch it starts.
    void Tick()
    {
        toolkit.AdvanceTime(TrayProgram::AutoRefreshInterval);
        toolkit.RunBackgroundWork();
    }
    void ServeToday(const char* eur)
    {
        Serve(RatesDocument(
            TodayText, std::string("<Rate currency=\"EUR\">") + eur + "</Rate><Rate currency=\"USD\">4.3800</Rate>"));
    }
    FakeTrayIcon& Icon() { return toolkit.Tray(); }
};

TEST_F(TrayNoticesTest, OneNoticeForTheNewFixingAndNoneForTheSameAgain)
{
    StartWith("notify=on\n");
    EXPECT_TRUE(RefreshTimer().Enabled());
    EXPECT_TRUE(Icon().notices.empty());  // the fixing there at the start is known
    ServeToday("5.0960");
    Tick();
    ASSERT_EQ(Icon().notices.size(), 1u);
    EXPECT_EQ(Icon().notices[0].title, "BNR rates of Tue 15 Dec 2026");
    EXPECT_EQ(Icon().notices[0].body,
              "EUR 5.0960 \xe2\x96\xb2 +0.0012 (+0.02 %)\nUSD 4.3800 \xe2\x96\xbc -0.0070 (-0.16 %)\n"
              "for invoices from 16 Dec");
    EXPECT_FALSE(Icon().notices[0].quiet);
    for (int i = 0; i < 100; ++i) {
        toolkit.ClickTray(TrayMouse::RightButtonDown, {600, 800});  // fetches nothing: today's is stored
        Tick();
    }
    EXPECT_EQ(Icon().notices.size(), 1u);

    // A later start of the program tells nothing again: the memory is the program folder's.
    FakeToolkit later;
    TrayProgram again(later, platform);
    EXPECT_TRUE(later.Tray().notices.empty());
}

TEST_F(TrayNoticesTest, OpeningThePopupOrTheMenuWithdrawsItAndAClickShowsThePopup)
{
    StartWith("notify=on\n");
    ServeToday("5.0960");
    Tick();
    ASSERT_TRUE(Icon().noticeUp);
    toolkit.ClickTray(TrayMouse::RightButtonDown, {600, 800});
    EXPECT_FALSE(Icon().noticeUp);
    EXPECT_EQ(Icon().withdrawals, 1);

    // The next fixing's notice, clicked: the pop-up near the icon.
    fakes.clock.now += 1;
    Serve(RatesDocument(TomorrowText, "<Rate currency=\"EUR\">5.1000</Rate>"));
    Tick();
    ASSERT_EQ(Icon().notices.size(), 2u);
    EXPECT_FALSE(Popup().Visible());
    Icon().ClickNotice();
    EXPECT_TRUE(Popup().Visible());
}

TEST_F(TrayNoticesTest, NoNoticeWithNoticesOff)
{
    StartWith("");
    EXPECT_FALSE(RefreshTimer().Enabled());
    ServeToday("5.0960");
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {600, 800});
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(Icon().notices.empty());
    EXPECT_FALSE(test::Exists(InProgramFolder("notices.ini")));
}

// Above 5,10: the fixing that crosses it tells, without a notice per fixing.
TEST_F(TrayNoticesTest, AThresholdAloneTellsItsCrossing)
{
    StartWith("thresholds=EUR>5.10\n");
    EXPECT_TRUE(RefreshTimer().Enabled());
    ServeToday("5.1100");
    Tick();
    ASSERT_EQ(Icon().notices.size(), 1u);
    EXPECT_EQ(Icon().notices[0].body.substr(0, Icon().notices[0].body.find('\n')), "EUR is above 5.10");
}

TEST_F(TrayNoticesTest, TheTooltipBodyTheLabelAndTheStaleMark)
{
    StartWith("topbar=EUR\n");
    EXPECT_EQ(Icon().tipBody,
              "BNR rates of Mon 14 Dec 2026\nEUR 5.0948\nUSD 4.3870\nfor invoices from 15 Dec\n"
              "Not up to date: the bank's fixing of Tue 15 Dec 2026 is not stored yet");
    EXPECT_EQ(Icon().label, "EUR 5.0948");
    EXPECT_TRUE(Icon().staleMark);  // 14:00, and no fetch has brought today's

    // A failed fetch keeps it; the next good one takes it off.
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {600, 800});
    toolkit.RunBackgroundWork();
    EXPECT_TRUE(Icon().staleMark);
    ServeToday("5.0960");
    toolkit.ClickTray(TrayMouse::LeftButtonDown, {600, 800});
    toolkit.RunBackgroundWork();
    EXPECT_FALSE(Icon().staleMark);
    EXPECT_EQ(Icon().label, "EUR 5.0960");
    EXPECT_EQ(Icon().tipBody.substr(Icon().tipBody.rfind('\n') + 1), "for invoices from 16 Dec");
}

// With neither notices nor automatic fetches, the mark still turns on at the bank's hour.
TEST_F(TrayNoticesTest, TheStaleMarkComesAtTheBanksHourWithoutAFetch)
{
    fakes.clock.now = Today() + EncodeTime(12, 0, 0);
    WriteSettings("[options]\ncurrency=EUR\n");
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">5.0948</Rate>"));
    Start();
    EXPECT_FALSE(RefreshTimer().Enabled());
    EXPECT_FALSE(Icon().staleMark);
    FakeTimer& check = toolkit.TimerFor("stale check");
    EXPECT_TRUE(check.Enabled());
    EXPECT_EQ(check.Interval(), 3600 * 1000 + 1000);  // 13:00:01
    fakes.clock.now = Today() + EncodeTime(13, 0, 1);
    toolkit.AdvanceTime(check.Interval());
    EXPECT_TRUE(Icon().staleMark);
    EXPECT_TRUE(fakes.http.requested.empty());
}

// Before the bank's hour the stored fixing is the newest out: no mark; at 15:00 with notices on
// and no fixing of the day, one quiet notice.
TEST_F(TrayNoticesTest, AFixingThatDidNotComeIsToldOnceAndQuietly)
{
    fakes.clock.now = Today() + EncodeTime(12, 0, 0);
    WriteSettings("[options]\ncurrency=EUR\nnotify=on\n");
    WriteBytes(RatesFile(), RatesDocument(YesterdayText, "<Rate currency=\"EUR\">5.0948</Rate>"));
    Start();
    EXPECT_FALSE(Icon().staleMark);
    fakes.clock.now = Today() + EncodeTime(15, 0, 0);
    Tick();  // the fetch fails: nothing served
    Tick();
    ASSERT_EQ(Icon().notices.size(), 1u);
    EXPECT_TRUE(Icon().notices[0].quiet);
    EXPECT_EQ(Icon().notices[0].title, "The BNR rates of Tue 15 Dec 2026 did not come");
    EXPECT_TRUE(Icon().staleMark);
}

}  // namespace
}  // namespace pelivar::test
