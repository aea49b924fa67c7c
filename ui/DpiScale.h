#pragma once
// Sizes written for 96 dpi, scaled to a screen's dpi.

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

int ScaledForDpi(int pixels, int dpi);
Size ScaledForDpi(Size size, int dpi);
Font ScaledForDpi(Font font, int dpi);

}  // namespace pelivar
