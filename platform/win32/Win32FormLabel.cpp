// A form window's static text: a STATIC control, which also serves as a link.

#include "platform/win32/Win32FormControls.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/UniqueHandle.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

namespace {

// Windows' own link blue: the system's "hot-tracking" colour is a light grey in some themes
// (Wine's), which would hide the link.
constexpr COLORREF LinkColor = RGB(0, 102, 204);

void DeleteBrush(HBRUSH brush)
{
    DeleteObject(brush);
}

using GdiBrush = UniqueHandle<HBRUSH, nullptr, DeleteBrush>;

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    GetWindowTextA(window, text.data(), length + 1);
    return text.data();
}

// A static text control: its own font, colours and alignment, a tooltip and a click.
class Win32FormLabel : public Label {
public:
    Win32FormLabel(Win32FormWindow& window, bool link)
        : m_control(window, "STATIC", SS_LEFT | SS_NOPREFIX, 0,
                    [this](UINT code) {
                        if (code == STN_CLICKED)
                            m_control.Notify(m_onClick);
                    }),
          m_window(window),
          m_link(link)
    {
        if (link) {
            m_colors = {LinkColor, GetSysColor(COLOR_BTNFACE)};
            SetHandCursor(true);
        }
        window.SetControlLook(m_control.Handle(), [this](HDC dc) { return Colored(dc); });
        SetWindowSubclass(m_control.Handle(), &Win32FormLabel::Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~Win32FormLabel() override
    {
        RemoveWindowSubclass(m_control.Handle(), &Win32FormLabel::Subclass, 1);
        if (m_tooltip)
            DestroyWindow(m_tooltip);
    }
    Win32FormLabel(const Win32FormLabel&) = delete;
    Win32FormLabel& operator=(const Win32FormLabel&) = delete;

    void SetCaption(const std::string& caption) override { SetWindowTextA(m_control.Handle(), caption.c_str()); }
    Size NaturalSize() const override
    {
        HWND control = m_control.Handle();
        const std::string caption = WindowText(control);
        HDC dc = GetDC(control);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        Size size;
        const std::vector<std::string_view> lines = CaptionLines(caption);
        for (const std::string_view line : lines) {
            SIZE extent{};
            GetTextExtentPoint32A(dc, line.data(), static_cast<int>(line.size()), &extent);
            size.width = std::max(size.width, static_cast<int>(extent.cx));
        }
        size.height = static_cast<int>(lines.size()) * metrics.tmHeight;
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        return size;
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetColors(Color text, Color background) override
    {
        m_colors = {RGB(text.red, text.green, text.blue), RGB(background.red, background.green, background.blue)};
        m_brush.Reset();
        InvalidateRect(m_control.Handle(), nullptr, TRUE);
    }
    void SetFont(const Font& font) override
    {
        Font shown = font;
        shown.underline = shown.underline || m_link;
        m_font = CreateGdiFont(shown);
        SendMessageA(m_control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    }
    void SetAlignment(Alignment alignment) override
    {
        const LONG_PTR kind = alignment == Alignment::Center  ? SS_CENTER
                              : alignment == Alignment::Right ? SS_RIGHT
                                                              : SS_LEFT;
        HWND control = m_control.Handle();
        SetWindowLongPtrA(control, GWL_STYLE, (GetWindowLongPtrA(control, GWL_STYLE) & ~SS_TYPEMASK) | kind);
        InvalidateRect(control, nullptr, TRUE);
    }
    void SetHandCursor(bool hand) override
    {
        TakeMouse();
        m_handCursor = hand;
    }
    void SetHint(const std::string& hint) override
    {
        TakeMouse();
        m_hint = hint;
        HWND control = m_control.Handle();
        if (!m_tooltip) {
            m_tooltip =
                CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window.Handle(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        }
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window.Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = const_cast<char*>(m_hint.c_str());
        SendMessageA(m_tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        if (!m_hint.empty())
            SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    void SetOnClick(std::function<void()> onClick) override
    {
        TakeMouse();
        m_onClick = std::move(onClick);
    }

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        if (message == WM_SETCURSOR && reinterpret_cast<Win32FormLabel*>(self)->m_handCursor &&
            LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
            return TRUE;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // A static text lets the mouse through to its window unless it notifies.
    void TakeMouse()
    {
        HWND control = m_control.Handle();
        SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | SS_NOTIFY);
    }
    // WM_CTLCOLORSTATIC: the label's own colours, or the window's.
    LRESULT Colored(HDC dc)
    {
        if (!m_colors)
            return 0;
        SetTextColor(dc, m_colors->first);
        SetBkColor(dc, m_colors->second);
        if (!m_brush)
            m_brush = GdiBrush(CreateSolidBrush(m_colors->second));
        return reinterpret_cast<LRESULT>(m_brush.Get());
    }

    Win32Control m_control;
    Win32FormWindow& m_window;
    const bool m_link;
    bool m_handCursor = false;
    GdiFont m_font;
    HWND m_tooltip = nullptr;
    std::string m_hint;
    std::optional<std::pair<COLORREF, COLORREF>> m_colors;  // text, background
    GdiBrush m_brush;
    std::function<void()> m_onClick;
};

}  // namespace

std::unique_ptr<Label> CreateWin32FormLabel(Win32FormWindow& window, bool link)
{
    return std::make_unique<Win32FormLabel>(window, link);
}

}  // namespace pelivar
