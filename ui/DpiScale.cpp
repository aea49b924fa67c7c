#include "ui/DpiScale.h"

namespace pelivar {

int ScaledForDpi(int pixels, int dpi)
{
    // Rounded to the nearest pixel, halves away from zero.
    const long scaled = static_cast<long>(pixels) * dpi;
    return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

Size ScaledForDpi(Size size, int dpi)
{
    return {ScaledForDpi(size.width, dpi), ScaledForDpi(size.height, dpi)};
}

Font ScaledForDpi(Font font, int dpi)
{
    font.pixelHeight = ScaledForDpi(font.pixelHeight, dpi);
    return font;
}

}  // namespace pelivar
