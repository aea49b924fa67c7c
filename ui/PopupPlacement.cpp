#include "ui/PopupPlacement.h"

#include <algorithm>

namespace pelivar {

namespace {

int Right(const Rect& r)
{
    return r.left + r.width;
}

int Bottom(const Rect& r)
{
    return r.top + r.height;
}

}  // namespace

PopupPlacement PlacePopup(Size size, Point click, const ScreenArea& screen, int gap)
{
    const Rect& work = screen.workArea;
    PopupPlacement placement;
    placement.slideEnd = click.y;
    // Integer division rounds toward zero, as the centred placement always did.
    int left = click.x - size.width / 2;
    left = std::max(std::min(left, Right(work) - size.width), work.left);

    // Above the click, but never over a panel below the work area.
    const int above = std::min(click.y - size.height - gap, Bottom(work) - size.height);
    const int below = std::max(click.y + gap, work.top);
    int top = above;
    if (above < work.top) {
        // No room above (a panel at the top): below, or, where neither fits, the side with
        // more room, its top edge kept inside.
        const bool roomBelow = below + size.height <= Bottom(work);
        placement.slidesUp = roomBelow || click.y - work.top < Bottom(work) - click.y;
        top = roomBelow ? below : work.top;
    }
    placement.bounds = {left, top, size.width, size.height};
    return placement;
}

Point PanelCorner(const ScreenArea& screen)
{
    const Rect& all = screen.bounds;
    const Rect& work = screen.workArea;
    const int topPanel = work.top - all.top;
    const int bottomPanel = Bottom(all) - Bottom(work);
    const int leftPanel = work.left - all.left;
    const int rightPanel = Right(all) - Right(work);
    // The middle of the widest panel strip, where its icons are.
    if (std::max(leftPanel, rightPanel) > std::max(topPanel, bottomPanel)) {
        const int x = leftPanel > rightPanel ? all.left + leftPanel / 2 : Right(work) + rightPanel / 2;
        return {x, Bottom(work) - 1};
    }
    const int y = topPanel > bottomPanel ? all.top + topPanel / 2 : Bottom(work) + bottomPanel / 2;
    return {Right(work) - 1, y};
}

}  // namespace pelivar
