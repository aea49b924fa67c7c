/*
 * Measures dialog controls in pixels and lays out the controls of an existing dialog.
 * MeasureDialogControl needs no dialog: it measures on the screen's device context and adds room
 * for edges and buttons. The layout methods act on the dialog's own controls, and their order
 * matters: UseSystemFont comes first, since it overwrites the controls' fonts, then SetFont, then
 * PlaceLabel, which measures with the font the label has at that moment. The layout object owns
 * those fonts, so it has to outlive their use by the controls.
 */
#include "platform/win32/Win32DialogLayout.h"

#include <commctrl.h>

#include <algorithm>

namespace pelivar {

namespace {

// Returning TRUE keeps EnumChildWindows going to the next control.
BOOL CALLBACK SetControlFont(HWND control, LPARAM font)
{
    SendMessageA(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// Measures texts in one font on the screen's device context.
class TextMeter {
public:
    explicit TextMeter(const Font* font)
        : m_dc(GetDC(nullptr)), m_font(font ? CreateGdiFont(*font) : CreateMessageFont())
    {
        m_previous = SelectObject(m_dc, m_font.Get());
        GetTextMetricsA(m_dc, &m_metrics);
    }
    ~TextMeter()
    {
        // The font leaves the context before m_font is destroyed, because GDI does not delete a
        // font that is still selected.
        SelectObject(m_dc, m_previous);
        ReleaseDC(nullptr, m_dc);
    }
    TextMeter(const TextMeter&) = delete;
    TextMeter& operator=(const TextMeter&) = delete;

    Size Extent(const std::string& text) const
    {
        SIZE extent{};
        GetTextExtentPoint32A(m_dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // An empty text still gets the height of one line.
        return {static_cast<int>(extent.cx),
                std::max(static_cast<int>(extent.cy), static_cast<int>(m_metrics.tmHeight))};
    }
    int AverageCharWidth() const { return m_metrics.tmAveCharWidth; }

private:
    HDC m_dc;
    GdiFont m_font;
    HGDIOBJ m_previous = nullptr;
    TEXTMETRICA m_metrics{};
};

// The widest of the times of day h:59:59 in the user's format: the hour's digits and the
// AM/PM text vary in width.
Size WidestTime(const TextMeter& meter)
{
    Size widest;
    // Width and height are maximised separately, so the result may combine two different hours; an
    // hour that cannot be formatted is skipped.
    for (WORD hour = 0; hour < 24; ++hour) {
        SYSTEMTIME time{};
        time.wYear = 2000;
        time.wMonth = 1;
        time.wDay = 1;
        time.wHour = hour;
        time.wMinute = 59;
        time.wSecond = 59;
        char text[64] = {};
        if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, sizeof text) > 0) {
            const Size size = meter.Extent(text);
            widest = {std::max(widest.width, size.width), std::max(widest.height, size.height)};
        }
    }
    return widest;
}

}  // namespace

Size MeasureDialogControl(DialogControl control, const std::string& text, const Font* font)
{
    const TextMeter meter(font);
    // Doubled for the two opposite sides. With edges of 2 pixels and an average character of 6, a
    // text of 50 by 13 gives an edit box of 50 + 4 + 12 + 2 = 68 by 13 + 4 + 4 = 21, and a button
    // of 66 by 23.
    const int edgeX = 2 * GetSystemMetrics(SM_CXEDGE);
    const int edgeY = 2 * GetSystemMetrics(SM_CYEDGE);
    const int margin = meter.AverageCharWidth();
    switch (control) {
    case DialogControl::EditBox: {
        // The edit control's margins and the caret beside the sunken edge.
        const Size size = meter.Extent(text);
        return {size.width + edgeX + 2 * margin + 2, size.height + edgeY + 4};
    }
    case DialogControl::TimePicker: {
        // The time-format picker carries an up-down control at its right end.
        const Size size = WidestTime(meter);
        return {size.width + edgeX + margin + GetSystemMetrics(SM_CXVSCROLL) + 4, size.height + edgeY + 4};
    }
    case DialogControl::Button: {
        const Size size = meter.Extent(text);
        return {size.width + edgeX + 2 * margin, size.height + edgeY + 6};
    }
    // The text argument plays no part here: the sample stands for a full date, so the size does
    // not change with the chosen day.
    case DialogControl::DatePicker: {
        // A calendar drops down from the button at its right end.
        const Size size = meter.Extent("8888-88-88");
        return {size.width + edgeX + 2 * margin + GetSystemMetrics(SM_CXVSCROLL) + 4, size.height + edgeY + 4};
    }
    case DialogControl::ChoiceBox: {
        const Size size = meter.Extent(text);
        return {size.width + edgeX + 2 * margin + GetSystemMetrics(SM_CXVSCROLL) + 4, size.height + edgeY + 4};
    }
    // A label has no edge or button, so the bare text extent below is its size.
    case DialogControl::Label:
        break;
    }
    return meter.Extent(text);
}

void Win32DialogLayout::Frame(const std::string& caption, Size clientSize)
{
    SetWindowTextA(m_dialog, caption.c_str());
    RECT frame{0, 0, clientSize.width, clientSize.height};
    // The dialog's own styles decide how much frame goes around the client area. The rectangle
    // grows to negative left and top values, hence the differences below.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(m_dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(m_dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Centred in the primary monitor's work area: a frame 400 wide in an area from 0 to 1920 lands
    // at 760.
    SetWindowPos(m_dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogLayout::UseSystemFont()
{
    const HFONT font = m_fonts.emplace_back(CreateMessageFont()).Get();
    SendMessageA(m_dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EnumChildWindows(m_dialog, SetControlFont, reinterpret_cast<LPARAM>(font));
}

// The offset is added to the position only: a left of 10 in a panel at x 100 becomes 110. The move
// itself repaints nothing.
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

// Measures the text as a single line and only ever enlarges the bounds, keeping their top left
// corner: bounds of 80 by 13 with a text of 95 by 16 become 95 by 16.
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
    // Added to the list rather than replacing an earlier font, which other controls may still be
    // using.
    const HFONT handle = m_fonts.emplace_back(CreateGdiFont(font)).Get();
    SendDlgItemMessageA(m_dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(handle), FALSE);
}

void AddTooltip(HWND dialog, HWND control, const std::string& text)
{
    // Owned by the dialog, so it goes when the dialog goes.
    HWND tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    TTTOOLINFOA tool{};
    // The structure's size without its last member, which common controls older than version 6
    // accept as well.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // uId holds a window handle, and the tooltip subclasses that control to see its mouse
    // messages, so the dialog has none to relay.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace pelivar
