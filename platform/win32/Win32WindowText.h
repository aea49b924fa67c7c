#pragma once
// The program's UTF-8 text as a window's text and as text measured on a device context, through
// the system's UTF-16 calls: the 8-bit ones hold only what the code page has.

#include <windows.h>

#include <string>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

void SetWindowUtf8Text(HWND window, const std::string& text);
// "" for a window without text.
std::string WindowText(HWND window);
// The size of one line of text in the font selected into dc: its advance, and the font's height
// (or the line's, where taller).
Size LineExtent(HDC dc, const std::string& text);
// A caption's size in that font: its widest line, and its lines (as CaptionLines cuts them)
// times the font's height.
Size CaptionExtent(HDC dc, const std::string& caption);

// Shows hint as the tooltip of tool, a child of owner, or none for "": on tooltip, or on a
// tooltip made for owner when tooltip is null. Returns the tooltip.
HWND SetToolTip(HWND tooltip, HWND owner, HWND tool, const std::string& hint);

}  // namespace pelivar
