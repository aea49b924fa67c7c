/*
 * Creates a native top-level window whose content is drawn and whose input is handled by callbacks
 * that its owner sets. Window messages enter through Dispatch, which turns them into points, wheel
 * steps and keys and passes these to the callbacks through m_app.Call. Painting goes the same way:
 * Paint gives the callback a Win32Canvas over a memory bitmap, and the canvas takes its fonts from
 * the window's cache. A separate subclass procedure answers accessibility requests from the parts
 * last given to SetAccessibleParts. The native window lives from constructor to destructor, and
 * closing it only hides it.
 */
#include "platform/win32/Win32DrawnWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowText.h"

namespace pelivar {

namespace {

const wchar_t* const ClassName = L"PelivarDrawnWindow";
// Used both to create the window and to work out its frame in SetClientSize. The two must agree,
// or the client area comes out at a size other than the one asked for.
constexpr DWORD Style = WS_OVERLAPPEDWINDOW;
constexpr DWORD ExStyle = WS_EX_APPWINDOW;

COLORREF ToColorRef(Color color)
{
    return RGB(color.red, color.green, color.blue);
}

// Draws on a device context it does not own, for the length of one paint. Each method puts back
// the object it replaced in the context, so calls do not affect one another's pens and fonts.
class Win32Canvas : public Canvas {
public:
    // Transparent mode keeps text from filling a box of background colour behind its letters.
    Win32Canvas(const Win32DrawnWindow& window, HDC dc) : m_window(window), m_dc(dc) { SetBkMode(m_dc, TRANSPARENT); }

    void FillRect(const Rect& rect, Color color) override
    {
        // GDI leaves out a RECT's right and bottom edges, so left 10 and width 5 give right 15 and
        // fill pixels 10 to 14.
        const RECT r{rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
        HBRUSH brush = CreateSolidBrush(ToColorRef(color));
        ::FillRect(m_dc, &r, brush);
        DeleteObject(brush);
    }

    void FrameRect(const Rect& rect, Color color) override
    {
        const RECT r{rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
        HBRUSH brush = CreateSolidBrush(ToColorRef(color));
        ::FrameRect(m_dc, &r, brush);
        DeleteObject(brush);
    }

    void DrawPolyline(const std::vector<Point>& points, Color color, int width) override
    {
        if (points.size() < 2)
            return;
        std::vector<POINT> gdiPoints(points.size());
        std::transform(points.begin(), points.end(), gdiPoints.begin(), [](Point p) { return POINT{p.x, p.y}; });
        HPEN pen = CreatePen(PS_SOLID, width, ToColorRef(color));
        HGDIOBJ old = SelectObject(m_dc, pen);
        Polyline(m_dc, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
        // The pen has to leave the context before it is deleted, as GDI objects must not be
        // deleted while selected.
        SelectObject(m_dc, old);
        DeleteObject(pen);
    }

    void DrawText(const std::string& text, Point topLeft, const Font& font, Color color) override
    {
        // The font belongs to the window's cache, so it is deselected below but not deleted.
        HGDIOBJ old = SelectObject(m_dc, m_window.FontFor(font));
        SetTextColor(m_dc, ToColorRef(color));
        const std::wstring wide = WidenText(text);
        TextOutW(m_dc, topLeft.x, topLeft.y, wide.c_str(), static_cast<int>(wide.size()));
        SelectObject(m_dc, old);
    }

private:
    const Win32DrawnWindow& m_window;
    HDC m_dc;
};

}  // namespace

Win32DrawnWindow::Win32DrawnWindow(Win32AppWindow& app) : m_app(app)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterOwnedWindowClass<Win32DrawnWindow>(ClassName, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    // No owner: a window of its own with a task-bar button, unlike the hidden application window.
    m_window = CreateWindowExW(ExStyle, ClassName, L"", Style, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                               instance, this);
    // The subclass sees messages ahead of the window procedure. The destructor must name the same
    // procedure and id, 1, to remove it.
    if (m_window)
        SetWindowSubclass(m_window, &Win32DrawnWindow::Accessibility, 1, 0);
}

// The members are destroyed only after this body, so messages sent while the window is being
// destroyed still find the callbacks and fonts.
Win32DrawnWindow::~Win32DrawnWindow()
{
    if (m_window) {
        RemoveWindowSubclass(m_window, &Win32DrawnWindow::Accessibility, 1);
        DestroyWindow(m_window);
    }
}

namespace {

long RoleOf(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::Button:
        return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::Chart:
        return ROLE_SYSTEM_CHART;
    case AccessibleRole::Text:
        break;
    }
    return ROLE_SYSTEM_STATICTEXT;
}

}  // namespace

// Builds a fresh snapshot at each request. Item 0 is the window itself and item i + 1 is part i;
// the focus events and the focus answer in Accessibility count the same way.
std::vector<AccessibleItem> Win32DrawnWindow::AccessibleItems(HWND window)
{
    // Read through the window, which an accessible object kept by a client may outlive.
    auto* self =
        IsWindow(window) ? reinterpret_cast<Win32DrawnWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
    if (!self || self->m_window != window)
        return {};
    RECT client{};
    GetClientRect(window, &client);
    // Parts are kept in client pixels but accessible objects report screen pixels, so each
    // rectangle is shifted by the client corner's place on the screen.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const bool focused = GetFocus() == window;
    wchar_t title[256] = L"";
    GetWindowTextW(window, title, 256);
    std::vector<AccessibleItem> items{{ROLE_SYSTEM_CLIENT,
                                       title,
                                       L"",
                                       L"",
                                       STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0L),
                                       {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}}};
    for (std::size_t i = 0; i < self->m_parts.size(); ++i) {
        const AccessiblePart& part = self->m_parts[i];
        const RECT at{origin.x + part.bounds.left, origin.y + part.bounds.top,
                      origin.x + part.bounds.left + part.bounds.width, origin.y + part.bounds.top + part.bounds.height};
        RECT shown{};
        long state = part.focusable ? STATE_SYSTEM_FOCUSABLE : 0L;
        if (focused && static_cast<int>(i) == self->m_focused)
            state |= STATE_SYSTEM_FOCUSED;
        if (part.pressed)
            state |= STATE_SYSTEM_PRESSED;
        const RECT inClient{part.bounds.left, part.bounds.top, part.bounds.left + part.bounds.width,
                            part.bounds.top + part.bounds.height};
        // Tested in client pixels before any shift. A part wholly outside the client area, or one
        // with an empty rectangle, has no intersection and counts as off-screen.
        if (!IntersectRect(&shown, &inClient, &client))
            state |= STATE_SYSTEM_OFFSCREEN;
        // A chart's figures are its value, as a screen reader reads a control's value after its name.
        const std::wstring description = WidenText(part.description);
        items.push_back({RoleOf(part.role), WidenText(part.name), description, description, state, at});
    }
    return items;
}

LRESULT CALLBACK Win32DrawnWindow::Accessibility(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR)
{
    // Both sides are cut to 32 bits because OBJID_CLIENT is negative, and on 64-bit Windows the
    // lParam may arrive without its sign extended.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
        return AnswerGetObject(
            window, wParam, [window] { return AccessibleItems(window); },
            [window] {
                auto* self = reinterpret_cast<Win32DrawnWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
                // Part 2 is answered as child 3; 0 stands for the window itself when no part has
                // the focus.
                return self && self->m_focused >= 0 ? static_cast<long>(self->m_focused + 1) : 0L;
            },
            false);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void Win32DrawnWindow::SetTitle(const std::string& title)
{
    SetWindowUtf8Text(m_window, title);
}

void Win32DrawnWindow::SetClientSize(Size size)
{
    // AdjustWindowRectEx moves the left and top edges below zero, so the outer size is the
    // difference of the edges and not right and bottom alone.
    RECT outer{0, 0, size.width, size.height};
    AdjustWindowRectEx(&outer, Style, FALSE, ExStyle);
    SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A shown window that grows stays in the work area of its monitor.
    if (IsWindowVisible(m_window))
        FitInto(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), false);
}

void Win32DrawnWindow::FitInto(HMONITOR monitor, bool centre)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return;
    RECT bounds{};
    GetWindowRect(m_window, &bounds);
    const RECT& area = info.rcWork;
    // Limiting the size first also keeps right and bottom from falling before the area's left and
    // top, which std::clamp requires of its bounds.
    const int width = std::min<int>(bounds.right - bounds.left, area.right - area.left);
    const int height = std::min<int>(bounds.bottom - bounds.top, area.bottom - area.top);
    const int right = area.right - width;
    const int bottom = area.bottom - height;
    // In an area from 0 to 1920, a window 640 wide has right = 1280. Centred it starts at 640;
    // otherwise one starting at 1500 moves back to 1280, and one at 300 stays.
    const int left = centre ? (area.left + right) / 2 : std::clamp<int>(bounds.left, area.left, right);
    const int top = centre ? (area.top + bottom) / 2 : std::clamp<int>(bounds.top, area.top, bottom);
    SetWindowPos(m_window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DrawnWindow::Hide()
{
    ShowWindow(m_window, SW_HIDE);
}

void Win32DrawnWindow::SetAccessibleParts(const std::vector<AccessiblePart>& parts, int focused)
{
    // Compared before the members are overwritten. A changed number of parts counts as a move too,
    // since the same index may then mean another part.
    const bool moved = focused != m_focused || parts.size() != m_parts.size();
    const bool changed = parts != m_parts;
    // Stored before the events go out, because a client may answer an event by asking for the
    // parts at once.
    m_parts = parts;
    m_focused = focused;
    // Assistive technology asks again for what changed (WM_GETOBJECT) and follows the focus.
    if (changed)
        NotifyWinEvent(EVENT_OBJECT_REORDER, m_window, OBJID_CLIENT, CHILDID_SELF);
    // Without the keyboard focus nothing is announced here; WM_SETFOCUS announces the part when
    // the window gets it.
    if (moved && focused >= 0 && GetFocus() == m_window)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, m_window, OBJID_CLIENT, focused + 1);
}

namespace {

// The keys a drawn window hands to its form, from a key press's virtual key.
std::optional<Key> KeyOfVirtualKey(WPARAM key, bool shift)
{
    switch (key) {
    case VK_TAB:
        return shift ? Key::BackTab : Key::Tab;
    case VK_SPACE:
        return Key::Space;
    case VK_RETURN:
        return Key::Return;
    case VK_ESCAPE:
        return Key::Escape;
    case VK_LEFT:
        return Key::Left;
    case VK_RIGHT:
        return Key::Right;
    case VK_UP:
        return Key::Up;
    case VK_DOWN:
        return Key::Down;
    case VK_PRIOR:
        return Key::PageUp;
    case VK_NEXT:
        return Key::PageDown;
    case VK_HOME:
        return Key::Home;
    case VK_END:
        return Key::End;
    default:
        return std::nullopt;
    }
}

}  // namespace

// The answer is false when no callback is set.
bool Win32DrawnWindow::Key(const KeyPress& key)
{
    bool taken = false;
    if (m_onKey)
        m_app.Call([&] { taken = m_onKey(key); });
    return taken;
}

void Win32DrawnWindow::Show()
{
    if (!m_placed) {
        // Centred in the work area of the monitor under the pointer, the first time only.
        m_placed = true;
        POINT cursor{};
        GetCursorPos(&cursor);
        FitInto(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), true);
    }
    // SW_SHOW would leave a minimised window minimised, so that case needs SW_RESTORE.
    ShowWindow(m_window, IsIconic(m_window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_window);
    // Paints a pending update now and does not wait for the message loop.
    UpdateWindow(m_window);
}

bool Win32DrawnWindow::Visible() const
{
    // A minimised window still counts as visible.
    return IsWindowVisible(m_window) != 0;
}

void Win32DrawnWindow::Repaint()
{
    InvalidateRect(m_window, nullptr, FALSE);
}

// Map entries do not move when others are added, so a returned handle stays good while the window
// object lives. Callers must not delete it.
HFONT Win32DrawnWindow::FontFor(const Font& font) const
{
    const auto key = std::make_tuple(font.name, font.pixelHeight, font.bold, font.underline);
    auto found = m_fonts.find(key);
    if (found != m_fonts.end())
        return found->second.Get();
    return m_fonts.emplace(key, CreateGdiFont(font)).first->second.Get();
}

Size Win32DrawnWindow::TextSize(const std::string& text, const Font& font) const
{
    HDC dc = GetDC(m_window);
    HGDIOBJ old = SelectObject(dc, FontFor(font));
    const Size size = LineExtent(dc, text);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    // The height is the font's and not the text's, so an empty text has a full line's height too.
    return {size.width, static_cast<int>(metrics.tmHeight)};
}

void Win32DrawnWindow::Paint()
{
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint run even for an empty client area; otherwise the area would stay
    // invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_window, &paint);
    RECT client{};
    GetClientRect(m_window, &client);
    const Size size{client.right, client.bottom};
    if (size.width > 0 && size.height > 0) {
        // Drawn into a memory bitmap first, then copied at once.
        HDC memory = CreateCompatibleDC(dc);
        // Made to match the window's context, as a new memory context holds a single monochrome
        // pixel and would give a monochrome bitmap.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, size.width, size.height);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        Win32Canvas canvas(*this, memory);
        if (m_onPaint)
            m_app.Call([&] { m_onPaint(canvas, size); });
        BitBlt(dc, 0, 0, size.width, size.height, memory, 0, 0, SRCCOPY);
        // The bitmap must be out of the context before it is deleted.
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(m_window, &paint);
}

WindowColors Win32DrawnWindow::Colors() const
{
    // Read from the system at each call, so a repaint after a colour change can pick up the new
    // values.
    auto color = [](int index) {
        const COLORREF c = GetSysColor(index);
        return Color{GetRValue(c), GetGValue(c), GetBValue(c)};
    };
    return {color(COLOR_WINDOW), color(COLOR_WINDOWTEXT), color(COLOR_BTNFACE), color(COLOR_BTNTEXT)};
}

// Returns true when the message has been dealt with here, false to leave it to the caller.
bool Win32DrawnWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_ERASEBKGND:
        return true;  // the paint fills every pixel
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // A new size, or other colours the user chose (a high-contrast theme, say): drawn at once.
        InvalidateRect(m_window, nullptr, FALSE);
        return true;
    case WM_CLOSE:
        // Not destroyed, so m_window stays valid and Show can bring the window back.
        ShowWindow(m_window, SW_HIDE);
        return true;
    case WM_MOUSEMOVE: {
        // A leave request serves once: WM_MOUSELEAVE clears the flag and the next move asks again.
        // If the request fails, the flag stays false and the next move retries.
        if (!m_trackingLeave) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_window, 0};
            m_trackingLeave = TrackMouseEvent(&track) != 0;
        }
        const Point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_onPointer)
            m_app.Call([&] { m_onPointer(at); });
        return true;
    }
    case WM_MOUSELEAVE:
        m_trackingLeave = false;
        if (m_onPointer)
            m_app.Call([&] { m_onPointer(std::nullopt); });
        return true;
    case WM_MOUSEWHEEL: {
        m_wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        // Division rounds toward zero, so both directions behave alike. With 120 to a notch, three
        // turns of 50 add up to 150: one step is sent and 30 kept. Three of -50 send -1 and keep
        // -30.
        const int steps = m_wheelRest / WHEEL_DELTA;
        m_wheelRest -= steps * WHEEL_DELTA;
        if (steps != 0 && m_onWheel)
            m_app.Call([&] { m_onWheel(steps); });
        return true;
    }
    case WM_LBUTTONDOWN: {
        const Point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_onClick)
            m_app.Call([&] { m_onClick(at); });
        return true;
    }
    case WM_KEYDOWN: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        // Inside the class, Key names the method, so the enum needs its namespace. Keys pressed
        // with Ctrl are not handed to the form.
        const std::optional<pelivar::Key> key =
            control ? std::nullopt : KeyOfVirtualKey(wParam, GetKeyState(VK_SHIFT) < 0);
        if (key)
            Key(KeyPress{*key});
        // True for each key in the table, even when the form did not take it.
        return key.has_value();
    }
    case WM_CHAR:
        // The printable keys, as typed; Space, Tab and Enter came as key presses.
        if (wParam > L' ' && wParam < 127 && GetKeyState(VK_CONTROL) >= 0)
            Key(KeyPress{pelivar::Key::Character, static_cast<char>(std::tolower(static_cast<int>(wParam)))});
        return true;
    case WM_SETFOCUS:
        // Names the focused part to assistive technology, by its child number, when the keyboard
        // focus comes to the window.
        if (m_focused >= 0)
            NotifyWinEvent(EVENT_OBJECT_FOCUS, m_window, OBJID_CLIENT, m_focused + 1);
        InvalidateRect(m_window, nullptr, FALSE);
        return true;
    default:
        return false;
    }
}

}  // namespace pelivar
