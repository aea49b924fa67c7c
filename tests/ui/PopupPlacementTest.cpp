// Where the rates pop-up appears and where its slide ends, on screens with a panel at each
// edge, on two screens side by side, and for clicks whose position the tray does not tell.
// Runs on the fake services, so in the Windows test build too.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "ui/TrayProgram.h"
#include "engine/DateTime.h"
#include "tests/fake/FakeToolkit.h"
#include "tests/support/TestSupport.h"

namespace pelivar::test {
namespace {

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// A 1920x1080 screen at the origin with a panel of `thickness` pixels at one edge.
enum class Edge { Bottom, Top, Left, Right, None };
ScreenArea PanelAt(Edge edge, int thickness)
{
    ScreenArea screen{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
    Rect& work = screen.workArea;
    switch (edge) {
    case Edge::Bottom:
        work.height -= thickness;
        break;
    case Edge::Top:
        work.top += thickness;
        work.height -= thickness;
        break;
    case Edge::Left:
        work.left += thickness;
        work.width -= thickness;
        break;
    case Edge::Right:
        work.width -= thickness;
        break;
    case Edge::None:
        break;
    }
    return screen;
}

// A 1280x1024 screen left of the one at the origin, its task bar at the bottom.
const ScreenArea LeftScreen{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 984}};

class PopupPlacementTest : public ::testing::Test {
protected:
    PopupPlacementTest() { form = std::make_unique<TrayProgram>(toolkit, fakes.platform); }

    TempFolder home;
    // Before the refresh time of day: clicks fetch nothing.
    FakePlatform fakes{home.Path(), Today() + EncodeTime(10, 0, 0)};
    FakeToolkit toolkit;
    std::unique_ptr<TrayProgram> form;
};

TEST_F(PopupPlacementTest, LiesInsideTheWorkAreaAndSlidesBackToTheClick)
{
    struct Case {
        const char* name;
        std::vector<ScreenArea> screens;
        std::optional<Point> click;  // none: the tray does not tell; the pointer is at `pointer`
        Point pointer;
        Size text;  // the rates text; the pop-up adds the 25-pixel link and a 2-pixel frame
        Rect window;
        bool slidesUp;
        int slideEnd;  // the height the top edge (sliding down) or bottom edge (up) reaches
    } cases[] = {
        {"room above: centred above the click",
         {PanelAt(Edge::Bottom, 40)},
         Point{900, 1060},
         {},
         {146, 116},
         {825, 895, 150, 145},
         false,
         1060},
        {"task bar at the bottom, right end: shifted left",
         {PanelAt(Edge::Bottom, 40)},
         Point{1900, 1060},
         {},
         {146, 116},
         {1770, 895, 150, 145},
         false,
         1060},
        {"task bar at the bottom, thin: the written gap kept",
         {PanelAt(Edge::Bottom, 20)},
         Point{500, 1070},
         {},
         {146, 116},
         {425, 915, 150, 145},
         false,
         1070},
        {"panel at the top: below the click, sliding up",
         {PanelAt(Edge::Top, 32)},
         Point{1900, 16},
         {},
         {146, 116},
         {1770, 32, 150, 145},
         true,
         16},
        {"panel at the top, thin: 10 pixels below the click",
         {PanelAt(Edge::Top, 20)},
         Point{1000, 15},
         {},
         {146, 116},
         {925, 25, 150, 145},
         true,
         15},
        {"task bar at the left",
         {PanelAt(Edge::Left, 60)},
         Point{30, 1040},
         {},
         {146, 116},
         {60, 885, 150, 145},
         false,
         1040},
        {"task bar at the right",
         {PanelAt(Edge::Right, 60)},
         Point{1890, 1040},
         {},
         {146, 116},
         {1710, 885, 150, 145},
         false,
         1040},
        {"left screen, negative coordinates, at its right edge",
         {PanelAt(Edge::Bottom, 40), LeftScreen},
         Point{-10, 1000},
         {},
         {146, 116},
         {-150, 839, 150, 145},
         false,
         1000},
        {"right screen at its left edge",
         {PanelAt(Edge::Bottom, 40), LeftScreen},
         Point{10, 1060},
         {},
         {146, 116},
         {0, 895, 150, 145},
         false,
         1060},
        {"wider than the work area: left edge inside",
         {{{0, 0, 800, 600}, {0, 0, 800, 570}}},
         Point{700, 585},
         {},
         {896, 116},
         {0, 425, 900, 145},
         false,
         585},
        {"no position, task bar at the bottom: its right end",
         {PanelAt(Edge::Bottom, 40)},
         std::nullopt,
         {300, 300},
         {146, 116},
         {1770, 895, 150, 145},
         false,
         1060},
        {"no position, panel at the top: its right end",
         {PanelAt(Edge::Top, 32)},
         std::nullopt,
         {300, 300},
         {146, 116},
         {1770, 32, 150, 145},
         true,
         16},
        {"no position, task bar at the left: its bottom end",
         {PanelAt(Edge::Left, 60)},
         std::nullopt,
         {300, 300},
         {146, 116},
         {60, 924, 150, 145},
         false,
         1079},
        {"no position, no panel: the bottom right corner",
         {PanelAt(Edge::None, 0)},
         std::nullopt,
         {300, 300},
         {146, 116},
         {1770, 925, 150, 145},
         false,
         1080},
        {"no position, pointer on the left screen: that screen",
         {PanelAt(Edge::Bottom, 40), LeftScreen},
         std::nullopt,
         {-600, 500},
         {146, 116},
         {-150, 839, 150, 145},
         false,
         1004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit.screens = c.screens;
        toolkit.textMetric = [&c](const std::string&) { return c.text; };
        toolkit.Form().tops.clear();
        if (c.click) {
            toolkit.ClickTray(TrayMouse::LeftButtonDown, *c.click);
        } else {
            toolkit.cursor = c.pointer;
            toolkit.ClickTrayWithoutPosition(TrayMouse::LeftButtonDown);
        }
        const Rect shown = toolkit.Form().bounds;
        EXPECT_EQ(ToString(shown), ToString(c.window));
        // Wholly inside the work area; one wider than that sticks out on the right only.
        Rect allowed = toolkit.ScreenAt(c.click ? *c.click : c.pointer).workArea;
        allowed.width = std::max(allowed.width, shown.width);
        EXPECT_TRUE(Inside(shown, allowed)) << ToString(shown);

        // The hold, then one pixel per tick towards the click until the edge reaches it.
        toolkit.AdvanceTime(5000 + 10 * (shown.height + 40));
        EXPECT_FALSE(toolkit.Form().visible);
        const std::vector<int>& tops = toolkit.Form().tops;
        ASSERT_GE(tops.size(), 2u);
        const int step = c.slidesUp ? -1 : 1;
        for (std::size_t i = 1; i < tops.size(); ++i)
            ASSERT_EQ(tops[i], tops[i - 1] + step) << "step " << i;
        const Rect last = toolkit.Form().bounds;
        EXPECT_EQ(c.slidesUp ? last.top + last.height : last.top, c.slideEnd);
        EXPECT_EQ(last.left, shown.left);
    }
}

TEST_F(PopupPlacementTest, ScalesWithTheDpiOfTheScreenItShowsOn)
{
    ScreenArea scaled = PanelAt(Edge::Bottom, 60);
    scaled.dpi = 144;
    toolkit.screens = {PanelAt(Edge::Bottom, 40), scaled};
    toolkit.screens[1].bounds.left = toolkit.screens[1].workArea.left = 1920;
    toolkit.textMetric = [](const std::string&) { return Size{150, 120}; };
    struct Case {
        Point click;
        int fontHeight;
        int linkHeight;
        int gap;
    } cases[] = {{{2500, 1035}, 17, 38, 15}, {{500, 1050}, 11, 25, 10}};
    for (const Case& c : cases) {
        toolkit.ClickTray(TrayMouse::LeftButtonDown, c.click);
        const Rect shown = toolkit.Form().bounds;
        EXPECT_EQ(toolkit.LabelFor("rates").font.pixelHeight, c.fontHeight);
        EXPECT_EQ(toolkit.LabelFor("maker link").font.pixelHeight, c.fontHeight);
        EXPECT_EQ(toolkit.LabelFor("maker link").bounds.height, c.linkHeight);
        EXPECT_EQ(shown.height, 120 + c.linkHeight + 2 * 2);  // the frame above and below
        EXPECT_EQ(c.click.y - (shown.top + shown.height), c.gap);
    }
}

TEST_F(PopupPlacementTest, MenuOpensAtTheClickOrTheTrayCorner)
{
    toolkit.screens = {PanelAt(Edge::Top, 32)};
    toolkit.ClickTray(TrayMouse::RightButtonDown, {700, 10});
    toolkit.cursor = {300, 300};
    toolkit.ClickTrayWithoutPosition(TrayMouse::RightButtonDown);
    std::vector<std::string> menus;
    for (const std::string& line : toolkit.log)
        if (line.rfind("menu ", 0) == 0)
            menus.push_back(line);
    EXPECT_EQ(menus, (std::vector<std::string>{"menu 700,10", "menu 1919,16"}));
}

}  // namespace
}  // namespace pelivar::test
