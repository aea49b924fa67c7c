/*
 * Carries UTF-8 text to and from windows and measures it, going through UTF-16 on the way. The
 * measuring functions use the font already selected into the device context, so the caller must
 * select it first. CaptionExtent takes each line's width from LineExtent.
 */
#include "platform/win32/Win32WindowText.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/Win32Text.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

void SetWindowUtf8Text(HWND window, const std::string& text)
{
    SetWindowTextW(window, WidenText(text).c_str());
}

std::string WindowText(HWND window)
{
    // One unit more for the closing null, which GetWindowTextW counts in. The reported length may
    // be too high, so the text is then cut to what was copied.
    std::wstring text(static_cast<std::size_t>(std::max(0, GetWindowTextLengthW(window))) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(std::max(0, GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
    return NarrowText(text);
}

Size LineExtent(HDC dc, const std::string& text)
{
    // Measured in UTF-16 units, as the text is drawn: not a code-page character per UTF-8 byte.
    const std::wstring wide = WidenText(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Empty text has no width but still the font's height.
    return {static_cast<int>(extent.cx), std::max(static_cast<int>(extent.cy), static_cast<int>(metrics.tmHeight))};
}

Size CaptionExtent(HDC dc, const std::string& caption)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    Size size;
    const std::vector<std::string_view> lines = CaptionLines(caption);
    for (const std::string_view line : lines)
        size.width = std::max(size.width, LineExtent(dc, std::string(line)).width);
    size.height = static_cast<int>(lines.size()) * static_cast<int>(metrics.tmHeight);
    return size;
}

HWND SetToolTip(HWND tooltip, HWND owner, HWND tool, const std::string& hint)
{
    if (!tooltip) {
        tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    // The tooltip keeps a copy of the text.
    std::wstring text = WidenText(hint);
    TTTOOLINFOW info{};
    // The older record size, which common controls before version 6 accept as well; they refuse
    // the full one.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text.data();
    // A tool is known by owner and handle. Its old entry goes first, so a changed hint replaces it
    // and an empty one leaves none.
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (!hint.empty())
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    return tooltip;
}

}  // namespace pelivar
