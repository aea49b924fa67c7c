#include "platform/win32/Win32Font.h"

#include "engine/Translation.h"
#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

// "MS Sans Serif" is a bitmap face holding one code page's letters, and no code page has
// Romanian's comma-below letters (U+0218 to U+021B). Its TrueType successor keeps its metrics
// and has them; English keeps the face it was always drawn in.
bool NeedsCommaBelow(const Font& font)
{
    return CurrentLanguage() == Language::Romanian && font.name == "MS Sans Serif";
}

}  // namespace

GdiFont CreateGdiFont(const Font& font)
{
    const bool successor = NeedsCommaBelow(font);
    const std::wstring face = successor ? L"Microsoft Sans Serif" : WidenText(font.name);
    // A negative height asks for the character height rather than the cell's. The smoothing is
    // the user's (ClearType unless switched off); without the named font a sans-serif one stands in.
    return GdiFont(CreateFontW(-font.pixelHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline,
                               FALSE, successor ? DEFAULT_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str()));
}

GdiFont CreateMessageFont()
{
    // The face's name as the system holds it: a code page may lack the letters of a localised name.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return GdiFont(CreateFontIndirectW(&metrics.lfMessageFont));
    // Deleting a stock object does nothing, so it may be owned like any other.
    return GdiFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

}  // namespace pelivar
