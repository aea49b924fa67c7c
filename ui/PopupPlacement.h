#pragma once
// Where the rates pop-up appears and where its slide ends, so that it lies wholly inside the
// work area of the screen it is shown on, whatever edge that screen's panel sits at.

#include <optional>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

struct PopupPlacement {
    Rect bounds;            // where the pop-up is shown
    bool slidesUp = false;  // false: it slides down until its top reaches slideEnd;
                            // true: it slides up until its bottom reaches slideEnd
    int slideEnd = 0;       // the click's height
};

// Centred above the click with a gap of `gap` pixels when that fits inside the work area;
// shifted sideways into the work area (left edge kept inside when it is too wide), pulled up
// off a panel below the work area, and put `gap` pixels below the click, sliding up, when
// there is no room above it.
PopupPlacement PlacePopup(Size size, Point click, const ScreenArea& screen, int gap);

// The point a tray click without a known position stands for: on the panel (the side where
// the work area is inset from the screen; the bottom when none is), at the end where trays
// sit (the right end of a horizontal panel, the bottom end of a vertical one).
Point PanelCorner(const ScreenArea& screen);

}  // namespace pelivar
