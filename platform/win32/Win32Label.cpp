/*
 * Draws a text label as a child window of a pop-up form and turns a press and release of the left
 * mouse button into a click callback. The setters store their value and mostly invalidate the
 * window, so the drawing itself waits for WM_PAINT, which reads the stored caption, font, colours
 * and alignment. WindowProc finds the object through the window's user data and passes messages to
 * Handle once the constructor has stored the window handle. Measuring and painting select the same
 * font, so a size from NaturalSize goes stale when the caption or font changes.
 */
#include "platform/win32/Win32Label.h"

#include <commctrl.h>

#include "platform/win32/Win32PopupForm.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowText.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

namespace {

const wchar_t* const ClassName = L"PelivarLabel";

}  // namespace

Win32Label::Win32Label(Win32PopupForm& form) : m_form(form)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ClassName;
    // Runs for each label: once the class exists the call fails, and the window below is made from
    // the class already registered.
    RegisterClassExW(&windowClass);
    // Starts with no width or height, so nothing shows until SetBounds. The last argument reaches
    // WindowProc in WM_NCCREATE.
    m_window = CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE, m_form.InnerBorder(), m_form.InnerBorder(), 0,
                               0, m_form.Handle(), nullptr, instance, this);
    m_font = CreateGdiFont({"MS Sans Serif", 11, false, false});
}

Win32Label::~Win32Label()
{
    if (m_tooltip)
        DestroyWindow(m_tooltip);
    if (m_window)
        DestroyWindow(m_window);
}

void Win32Label::SetCaption(const std::string& caption)
{
    m_caption = caption;
    // Also the window's text, for whatever reads a window's text (a screen reader).
    SetWindowUtf8Text(m_window, caption);
    InvalidateRect(m_window, nullptr, TRUE);
}

Size Win32Label::NaturalSize() const
{
    HDC dc = GetDC(m_window);
    // A DC from GetDC starts with the system font, so the label's own must be selected before
    // measuring; the old one goes back before the release.
    HGDIOBJ previous = SelectObject(dc, m_font.Get());
    const Size size = CaptionExtent(dc, m_caption);
    SelectObject(dc, previous);
    ReleaseDC(m_window, dc);
    return size;
}

void Win32Label::SetBounds(const Rect& bounds)
{
    // Inside the client area, which starts inside the form's inner border.
    const int border = m_form.InnerBorder();
    MoveWindow(m_window, border + bounds.left, border + bounds.top, bounds.width, bounds.height, TRUE);
    // Moving keeps the old pixels and repaints only the uncovered strip: the text is drawn whole.
    InvalidateRect(m_window, nullptr, TRUE);
}

void Win32Label::SetColors(Color text, Color background)
{
    m_textColor = RGB(text.red, text.green, text.blue);
    m_backgroundColor = RGB(background.red, background.green, background.blue);
    InvalidateRect(m_window, nullptr, TRUE);
}

void Win32Label::SetFont(const Font& font)
{
    m_font = CreateGdiFont(font);
    InvalidateRect(m_window, nullptr, TRUE);
}

void Win32Label::SetAlignment(Alignment alignment)
{
    m_alignment = alignment;
    InvalidateRect(m_window, nullptr, TRUE);
}

void Win32Label::SetHint(const std::string& hint)
{
    m_hint = hint;
    m_tooltip = SetToolTip(m_tooltip, m_form.Handle(), m_window, m_hint);
}

void Win32Label::Paint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    RECT client{};
    GetClientRect(m_window, &client);
    HBRUSH background = CreateSolidBrush(m_backgroundColor);
    FillRect(dc, &client, background);
    DeleteObject(background);
    HGDIOBJ previous = SelectObject(dc, m_font.Get());
    SetTextColor(dc, m_textColor);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int top = 0;
    for (const std::string_view line : CaptionLines(m_caption)) {
        // Drawn as it is measured: UTF-16 units, not a code-page character per UTF-8 byte.
        const std::wstring wide = WidenText(std::string(line));
        SIZE extent{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        // In a client 100 wide, text 40 wide starts at 30 when centred and at 60 when
        // right-aligned. Text 120 wide gives -10 or -20, so its start is clipped.
        int left = m_alignment == Alignment::Left     ? 0
                   : m_alignment == Alignment::Center ? (client.right - extent.cx) / 2
                                                      : client.right - extent.cx;
        TextOutW(dc, left, top, wide.c_str(), static_cast<int>(wide.size()));
        top += metrics.tmHeight;
    }
    SelectObject(dc, previous);
    EndPaint(m_window, &paint);
}

LRESULT Win32Label::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // Paint fills the whole label
    case WM_GETFONT:
        // As a control answers: the font its text is drawn and measured in.
        return reinterpret_cast<LRESULT>(m_font.Get());
    case WM_SETCURSOR:
        if (m_handCursor && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        m_pressed = true;
        // With the capture, the release arrives here even when the pointer has left the label.
        SetCapture(m_window);
        return 0;
    case WM_LBUTTONUP:
        if (m_pressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into Handle before
            // it returns.
            m_pressed = false;
            ReleaseCapture();
            RECT client{};
            GetClientRect(m_window, &client);
            // The coordinates are signed: a release 5 pixels left of the label has 0xFFFB in the
            // low word, which the cast reads as -5 rather than 65531.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (PtInRect(&client, at))
                m_form.App().Call(m_onClick);
        }
        return 0;
    // If another window takes the capture, the press is forgotten and a later release does not
    // click.
    case WM_CAPTURECHANGED:
        m_pressed = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Label::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Label*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // While CreateWindowExW is still running m_window is null, so the creation messages get the
    // default handling.
    if (!self || !self->m_window)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

}  // namespace pelivar
