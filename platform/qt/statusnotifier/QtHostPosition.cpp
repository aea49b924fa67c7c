/*
 * Tells screen coordinates from icon-relative ones by value alone: a point near the origin is
 * refused first, then the first screen that holds the point decides by the distance to its nearest
 * edge.
 */
#include "platform/qt/statusnotifier/QtHostPosition.h"

#include <algorithm>

namespace pelivar {

namespace {

constexpr int IconReach = 64;    // no tray icon is larger
constexpr int PanelReach = 128;  // no panel is thicker

bool Contains(const Rect& area, Point at)
{
    return at.x >= area.left && at.x < area.left + area.width && at.y >= area.top && at.y < area.top + area.height;
}

}  // namespace

bool IsScreenPosition(Point at, const std::vector<Rect>& screens)
{
    if (at.x >= 0 && at.x < IconReach && at.y >= 0 && at.y < IconReach)
        return false;
    for (const Rect& area : screens) {
        if (!Contains(area, at))
            continue;
        // On a 1920x1080 screen at the origin, (1900, 1060) gives min(1900, 19, 1060, 19) = 19 and
        // passes; (960, 540) gives 539 and fails.
        const int nearestEdge = std::min(
            {at.x - area.left, area.left + area.width - 1 - at.x, at.y - area.top, area.top + area.height - 1 - at.y});
        return nearestEdge < PanelReach;
    }
    return false;
}

}  // namespace pelivar
