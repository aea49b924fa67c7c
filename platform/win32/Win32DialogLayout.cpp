#include "Win32DialogLayout.h"

#include <commctrl.h>

#include <algorithm>

namespace pelivar {

Win32DialogLayout::~Win32DialogLayout()
{
    for (int i = 0; i < m_fontCount; ++i)
        DeleteObject(m_fonts[i]);
}

void Win32DialogLayout::Frame(const std::string& caption, Size clientSize)
{
    SetWindowTextA(m_dialog, caption.c_str());
    RECT frame{0, 0, clientSize.width, clientSize.height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(m_dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(m_dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(m_dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogLayout::Place(int id, const Rect& bounds, Point offset)
{
    MoveWindow(GetDlgItem(m_dialog, id), offset.x + bounds.left, offset.y + bounds.top, bounds.width, bounds.height,
               FALSE);
}

void Win32DialogLayout::Place(int id, const DialogText& text)
{
    SetDlgItemTextA(m_dialog, id, text.text.c_str());
    Place(id, text.bounds);
}

void Win32DialogLayout::PlaceLabel(int id, const std::string& text, const Rect& bounds, Point offset)
{
    HWND label = GetDlgItem(m_dialog, id);
    SetWindowTextA(label, text.c_str());
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    Rect fitted = bounds;
    fitted.width = std::max(bounds.width, static_cast<int>(extent.cx));
    fitted.height = std::max(bounds.height, static_cast<int>(extent.cy));
    Place(id, fitted, offset);
}

void Win32DialogLayout::SetFont(int id, const Font& font)
{
    if (m_fontCount == 8)
        return;
    HFONT handle = CreateFontA(-font.pixelHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline,
                               FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, font.name.c_str());
    m_fonts[m_fontCount++] = handle;
    SendDlgItemMessageA(m_dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(handle), FALSE);
}

void AddTooltip(HWND dialog, HWND control, const std::string& text)
{
    // Owned by the dialog, so it goes when the dialog goes.
    HWND tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace pelivar
