#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Font.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// Puts a dialog made from a resource into the exact pixel layout its caller asks for:
// the client size, centred on the screen, and each control's text and bounds.
class Win32DialogLayout {
public:
    explicit Win32DialogLayout(HWND dialog) : m_dialog(dialog) {}

    void Frame(const std::string& caption, Size clientSize);
    // Gives the dialog and all its controls the system's message font, the font of the
    // dialogs' text the user set; the font lives as long as this object.
    void UseSystemFont();
    // offset: where the bounds count from (a panel's corner), in client pixels.
    void Place(int id, const Rect& bounds, Point offset = {});
    void Place(int id, const DialogText& text);
    // A label: placed like any control, and made wide and high enough for its text in its
    // font, as self-sizing labels are (where the system's font is wider than the one the
    // layout was made with, the text would be cut otherwise).
    void PlaceLabel(int id, const std::string& text, const Rect& bounds, Point offset = {});
    // Sets a font of the control's own; the font lives as long as this object.
    void SetFont(int id, const Font& font);

private:
    HWND m_dialog;
    std::vector<GdiFont> m_fonts;
};

// Toolkit::MeasureControl with the system's message font (or `font`) and metrics.
Size MeasureDialogControl(DialogControl control, const std::string& text, const Font* font);

// A tooltip for one control of a dialog; lives as long as the dialog.
void AddTooltip(HWND dialog, HWND control, const std::string& text);

}  // namespace pelivar
