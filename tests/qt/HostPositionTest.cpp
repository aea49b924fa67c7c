// Which click positions from StatusNotifier hosts are screen positions.

#include <gtest/gtest.h>

#include "platform/qt/statusnotifier/QtHostPosition.h"

namespace pelivar {
namespace {

// Nearness to an edge does not decide alone. (1263, 784) lies 17 from the laptop's right edge and
// 16 from its bottom and counts as a screen position, but (10, 15), nearer still to the left and
// top edges, must be refused, because an offset inside an icon looks just like it.
TEST(HostPositionTest, ScreenPositionsNearAnEdgeCountIconRelativeOnesDoNot)
{
    const std::vector<Rect> laptop = {{0, 0, 1280, 800}};
    // A second monitor left of the first one, in negative coordinates.
    const std::vector<Rect> twoMonitors = {{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}};
    // Even (1263, 784), accepted on the laptop, is refused with no screen to measure it against.
    const std::vector<Rect> none;
    struct Case {
        const char* name;
        Point at;
        // Refers to one of the lists above without copying it, so they must outlive the table.
        const std::vector<Rect>& screens;
        bool screenPosition;
    } cases[] = {
        {"xfce4-panel at the bottom right", {1263, 784}, laptop, true},
        {"a panel at the top", {1200, 12}, laptop, true},
        {"a panel at the left edge", {16, 400}, laptop, true},
        {"waybar: inside the icon", {10, 15}, laptop, false},
        {"an icon's far corner", {63, 63}, laptop, false},
        {"mid-screen: no panel there", {640, 400}, laptop, false},
        {"beyond every screen", {1300, 790}, laptop, false},
        {"the left monitor's bottom panel", {-100, 1070}, twoMonitors, true},
        {"the left monitor's middle", {-960, 540}, twoMonitors, false},
        {"no screens known", {1263, 784}, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsScreenPosition(c.at, c.screens), c.screenPosition);
    }
}

}  // namespace
}  // namespace pelivar
