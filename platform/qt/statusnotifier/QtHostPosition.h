#pragma once
// Whether a position a StatusNotifier host reports with a click is a screen position.

#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// Hosts report either screen coordinates (xfce4-panel, KDE Plasma, GNOME's AppIndicator) or
// coordinates inside the icon (waybar). Trays sit in panels along a screen edge: a screen
// position lies on a screen, near one of its edges; a position within an icon's size of the
// origin is taken as inside the icon (a tray in that very corner loses little by it).
bool IsScreenPosition(Point at, const std::vector<Rect>& screens);

}  // namespace pelivar
