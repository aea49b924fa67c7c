// A form window's static text: a STATIC control, which also serves as a link.

#include "platform/win32/Win32FormControls.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/UniqueHandle.h"
#include "platform/win32/Win32WindowText.h"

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

// A static text control: its own font, colours and alignment, a tooltip and a click.
class Win32FormLabel : public Label {
public:
    Win32FormLabel(Win32FormWindow& window, bool link)
        : m_control(window, L"STATIC", SS_LEFT | SS_NOPREFIX, 0,
                    [this](UINT code) {
                        // STN_CLICKED comes only once the control has SS_NOTIFY, which TakeMouse
                        // adds.
                        if (code == STN_CLICKED)
                            m_control.Notify(m_onClick);
                    }),
          m_window(window),
          m_link(link)
    {
        if (link) {
            // Only a starting look: a later SetColors replaces both colours, for a link too.
            m_colors = {LinkColor, GetSysColor(COLOR_BTNFACE)};
            SetHandCursor(true);
        }
        // Colored is asked for the colours when the control is painted, so SetColors only has to
        // store them and repaint.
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

    void SetCaption(const std::string& caption) override { SetWindowUtf8Text(m_control.Handle(), caption); }
    // Measures the present caption in the present font, so SetCaption and SetFont belong before
    // it. A fresh device context does not have the control's font, hence the WM_GETFONT; the
    // previous font is put back before the context is released.
    Size NaturalSize() const override
    {
        HWND control = m_control.Handle();
        const std::string caption = WindowText(control);
        HDC dc = GetDC(control);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        const Size size = CaptionExtent(dc, caption);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        return size;
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetColors(Color text, Color background) override
    {
        m_colors = {RGB(text.red, text.green, text.blue), RGB(background.red, background.green, background.blue)};
        // Drops the brush of the old background; Colored makes the new one at the next painting. A
        // kept brush would leave the old colour around the text.
        m_brush.Reset();
        InvalidateRect(m_control.Handle(), nullptr, TRUE);
    }
    void SetFont(const Font& font) override
    {
        Font shown = font;
        // A link stays underlined whatever font it is given.
        shown.underline = shown.underline || m_link;
        m_font = CreateGdiFont(shown);
        // The control only borrows the font, so m_font has to keep it alive.
        SendMessageW(m_control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    }
    void SetAlignment(Alignment alignment) override
    {
        const LONG_PTR kind = alignment == Alignment::Center  ? SS_CENTER
                              : alignment == Alignment::Right ? SS_RIGHT
                                                              : SS_LEFT;
        HWND control = m_control.Handle();
        // The alignments are values of one field, not separate flags, so the old one is cleared
        // first: SS_CENTER (1) combined with SS_RIGHT (2) would give 3, a different kind of static
        // control. SS_NOPREFIX and SS_NOTIFY lie outside the mask and survive.
        SetWindowLongPtrW(control, GWL_STYLE, (GetWindowLongPtrW(control, GWL_STYLE) & ~SS_TYPEMASK) | kind);
        InvalidateRect(control, nullptr, TRUE);
    }
    // Passing false brings back the usual cursor, but the label goes on taking the mouse, since
    // nothing removes SS_NOTIFY.
    void SetHandCursor(bool hand) override
    {
        TakeMouse();
        m_handCursor = hand;
    }
    void SetHint(const std::string& hint) override
    {
        TakeMouse();
        m_hint = hint;
        // The present tooltip window, null at first, goes in and the one to keep comes back; the
        // destructor destroys it.
        m_tooltip = SetToolTip(m_tooltip, m_window.Handle(), m_control.Handle(), m_hint);
    }
    void SetOnClick(std::function<void()> onClick) override
    {
        TakeMouse();
        m_onClick = std::move(onClick);
    }

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        // Returning TRUE ends the handling of WM_SETCURSOR; passed on, the message would let the
        // default cursor replace the hand.
        if (message == WM_SETCURSOR && reinterpret_cast<Win32FormLabel*>(self)->m_handCursor &&
            LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            return TRUE;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // A static text lets the mouse through to its window unless it notifies.
    void TakeMouse()
    {
        HWND control = m_control.Handle();
        SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | SS_NOTIFY);
    }
    // WM_CTLCOLORSTATIC: the label's own colours, or the window's.
    LRESULT Colored(HDC dc)
    {
        if (!m_colors)
            return 0;
        SetTextColor(dc, m_colors->first);
        SetBkColor(dc, m_colors->second);
        // Made at the first painting after a change of colours and then reused. It is a member
        // because the system paints with it after this function has returned. SetBkColor covers
        // only the ground behind the letters, the brush the rest, so both use the same colour.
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

// With link set, the label starts in the link colour with the hand cursor; the underline comes
// with the first SetFont. The window must outlive the label.
std::unique_ptr<Label> CreateWin32FormLabel(Win32FormWindow& window, bool link)
{
    return std::make_unique<Win32FormLabel>(window, link);
}

}  // namespace pelivar
