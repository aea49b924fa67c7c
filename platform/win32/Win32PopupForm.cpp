#include "platform/win32/Win32PopupForm.h"

#include "platform/win32/Win32Label.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowText.h"

namespace pelivar {

namespace {

const wchar_t* const ClassName = L"PelivarPopup";
// SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE: only the z-order changes.
constexpr UINT TopMostFlags = 0x13;

}  // namespace

Win32PopupForm::Win32PopupForm(Win32AppWindow& app) : m_app(app)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);
    // The caption is never seen (the window has no title bar), but a screen reader reads it: the
    // program's name until the form names the window by its rates.
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, ClassName,
                               WidenText(m_app.Title()).c_str(), WS_POPUP | WS_CLIPCHILDREN, 209, 129, 197, 123,
                               m_app.Handle(), nullptr, instance, this);
    SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, TopMostFlags);
}

Win32PopupForm::~Win32PopupForm()
{
    // DestroyWindow sends messages through WindowProc, so it runs here, while the members that
    // WindowProc reads still exist.
    if (m_window)
        DestroyWindow(m_window);
}

void Win32PopupForm::SetBounds(const Rect& bounds)
{
    SetWindowPos(m_window, HWND_TOPMOST, bounds.left, bounds.top, bounds.width, bounds.height, SWP_NOACTIVATE);
}

void Win32PopupForm::Show()
{
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, TopMostFlags);
    UpdateWindow(m_window);
    m_app.PopupShowing(true);
    // Screen readers (NVDA, Narrator) speak an alert's name; the focus stays where it is.
    NotifyWinEvent(EVENT_SYSTEM_ALERT, m_window, OBJID_CLIENT, CHILDID_SELF);
}

void Win32PopupForm::SetAccessibleName(const std::string& name)
{
    // The window's text is its accessible name; the window has no title bar to show it.
    SetWindowUtf8Text(m_window, name.empty() ? m_app.Title() : name);
    if (Visible())
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_window, OBJID_CLIENT, CHILDID_SELF);
}

void Win32PopupForm::Hide()
{
    ShowWindow(m_window, SW_HIDE);
    m_app.PopupShowing(false);
}

bool Win32PopupForm::Visible() const
{
    return IsWindowVisible(m_window) != 0;
}

void Win32PopupForm::BringToFront()
{
    // The menu that follows is owned by the application window; that one must be in front.
    SetForegroundWindow(m_app.Handle());
}

std::unique_ptr<Label> Win32PopupForm::CreateLabel(const std::string& /*role*/)
{
    return std::make_unique<Win32Label>(*this);
}

LRESULT CALLBACK Win32PopupForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32PopupForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click on the pop-up does not take the focus from the user's window.
        return MA_NOACTIVATE;
    case WM_ACTIVATE:
        if (self && LOWORD(wParam) != WA_INACTIVE && self->m_onActivate)
            self->m_app.Call(self->m_onActivate);
        break;
    case WM_PARENTNOTIFY:  // a press on a label
    case WM_RBUTTONDOWN:   // or on the frame around them
        if (self && self->m_onRightButtonDown && (message == WM_RBUTTONDOWN || LOWORD(wParam) == WM_RBUTTONDOWN)) {
            const DWORD at = GetMessagePos();
            const Point point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
            // A copy: the handler may hide this window and open the menu, whose loop runs here.
            const std::function<void(Point)> handler = self->m_onRightButtonDown;
            self->m_app.Call([&] { handler(point); });
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace pelivar
