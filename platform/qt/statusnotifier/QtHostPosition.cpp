/*
 * Rules out points near the origin, then judges a point by its distance to the nearest edge of the
 * first screen containing it.
 */
#include "platform/qt/statusnotifier/QtHostPosition.h"

#include <algorithm>

namespace pelivar {

namespace {

constexpr int IconReach = 64;    // no tray icon is larger
constexpr int PanelReach = 128;  // no panel is thicker

}  // namespace

bool IsScreenPosition(Point at, const std::vector<Rect>& screens)
{
    if (Contains({0, 0, IconReach, IconReach}, at))
        return false;
    for (const Rect& area : screens) {
        if (!Contains(area, at))
            continue;
        // On a 1920x1080 screen at 0,0, (1000, 1070) gives min(1000, 919, 1070, 9) = 9 and passes;
        // (900, 500) gives 500 and fails.
        const int nearestEdge = std::min(
            {at.x - area.left, area.left + area.width - 1 - at.x, at.y - area.top, area.top + area.height - 1 - at.y});
        return nearestEdge < PanelReach;
    }
    return false;
}

}  // namespace pelivar
