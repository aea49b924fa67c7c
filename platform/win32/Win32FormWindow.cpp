#include "platform/win32/Win32FormWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32FormControls.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowText.h"
#include "ui/toolkit/ReadingOrder.h"

namespace pelivar {

namespace {

const wchar_t* const ClassName = L"PelivarFormWindow";
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD ExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

bool IsFrame(HWND control)
{
    return (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDFRAME;
}

// Tab goes through the controls in the order they are read, by rows and then left to right,
// whatever order they were made in (a new date makes its rows anew): it follows the z-order.
// The frames stay under everything.
void PutInReadingOrder(HWND form)
{
    struct Placed {
        HWND control;
        RECT bounds;
    };
    std::vector<Placed> placed;
    std::vector<HWND> frames;
    for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (IsFrame(control)) {
            frames.push_back(control);
            continue;
        }
        Placed item{control, {}};
        GetWindowRect(control, &item.bounds);
        placed.push_back(item);
    }
    SortInReadingOrder(
        placed.begin(), placed.end(), GetSystemMetrics(SM_CYMENU) / 2,
        [](const Placed& item) { return item.bounds.top; }, [](const Placed& item) { return item.bounds.left; });
    constexpr UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW;
    for (const Placed& item : placed)
        SetWindowPos(item.control, HWND_BOTTOM, 0, 0, 0, 0, Flags);
    for (HWND frame : frames)
        SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, Flags);
}

Win32FormWindow* FormOf(HWND window)
{
    HWND form = window ? GetAncestor(window, GA_ROOT) : nullptr;
    wchar_t name[32];
    if (!form || !GetClassNameW(form, name, static_cast<int>(std::size(name))) || std::wcscmp(name, ClassName) != 0)
        return nullptr;
    return reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}

bool IsPushButton(HWND control)
{
    return control && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

}  // namespace

Win32FormWindow::Win32FormWindow(Win32AppWindow& app) : m_app(app), m_font(CreateMessageFont())
{
    RegisterOwnedWindowClass<Win32FormWindow>(ClassName, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    // No owner: a window of its own with a task-bar button.
    m_window = CreateWindowExW(ExStyle, ClassName, L"", Style, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), this);
    // The static controls' colours are answers the window procedure cannot give (it returns 0).
    SetWindowSubclass(m_window, &Win32FormWindow::Colors, 1, reinterpret_cast<DWORD_PTR>(this));
}

Win32FormWindow::~Win32FormWindow()
{
    if (m_window) {
        RemoveWindowSubclass(m_window, &Win32FormWindow::Colors, 1);
        DestroyWindow(m_window);
    }
}

void Win32FormWindow::SetTitle(const std::string& title)
{
    SetWindowUtf8Text(m_window, title);
}

void Win32FormWindow::SetClientSize(Size size)
{
    m_clientSize = size;
    RECT outer{0, 0, size.width, size.height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)));
    SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormWindow::Show()
{
    if (!m_placed) {
        // Centred in the work area of the monitor under the pointer, the first time only.
        m_placed = true;
        POINT cursor{};
        GetCursorPos(&cursor);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) {
            RECT bounds{};
            GetWindowRect(m_window, &bounds);
            const RECT& area = monitor.rcWork;
            const int width = bounds.right - bounds.left;
            const int height = bounds.bottom - bounds.top;
            SetWindowPos(m_window, nullptr, area.left + std::max(0L, (area.right - area.left - width) / 2),
                         area.top + std::max(0L, (area.bottom - area.top - height) / 2), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ShowWindow(m_window, IsIconic(m_window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(m_window);
    if (!IsChild(m_window, GetFocus()))
        RestoreFocus();
    UpdateWindow(m_window);
}

void Win32FormWindow::ShowModal()
{
    // A dialog: owned by the hidden application window, so without a task-bar button, and
    // without a minimise box; the client keeps its size in the new frame.
    SetWindowLongPtrW(m_window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(m_app.Handle()));
    SetWindowLongPtrW(m_window, GWL_STYLE, GetWindowLongPtrW(m_window, GWL_STYLE) & ~WS_MINIMIZEBOX);
    SetWindowLongPtrW(m_window, GWL_EXSTYLE,
                      (GetWindowLongPtrW(m_window, GWL_EXSTYLE) & ~WS_EX_APPWINDOW) | WS_EX_DLGMODALFRAME);
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetClientSize(m_clientSize);
    Show();
    // The program's own loop, as the system's dialogs run theirs: everything else keeps running.
    MSG message{};
    while (IsWindowVisible(m_window)) {
        // The Unicode calls: the 8-bit ones hand a Unicode control's characters over in the
        // code page, a character it lacks as "?".
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // Exit: the loop outside ends too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1)
            break;
        if (TakeDialogKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32FormWindow::Hide()
{
    ShowWindow(m_window, SW_HIDE);
}

bool Win32FormWindow::Visible() const
{
    return IsWindowVisible(m_window) != 0;
}

void Win32FormWindow::SetDefaultButton(FormButton& button)
{
    m_default = static_cast<Win32FormButton&>(button).Handle();
    SendMessageW(m_default, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void Win32FormWindow::SetCancelButton(FormButton& button)
{
    m_cancel = static_cast<Win32FormButton&>(button).Handle();
}

void Win32FormWindow::RestoreFocus()
{
    if (m_focus && IsChild(m_window, m_focus) && IsWindowVisible(m_focus)) {
        SetFocus(m_focus);
        return;
    }
    PutInReadingOrder(m_window);
    if (HWND first = GetNextDlgTabItem(m_window, nullptr, FALSE)) {
        SetFocus(first);
        // An edit box taking the focus has its text selected, as in a dialog.
        if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageW(first, EM_SETSEL, 0, -1);
    }
}

HWND Win32FormWindow::AddControl(const wchar_t* className, DWORD style, DWORD exStyle,
                                 std::function<void(UINT)> onNotify)
{
    // Unicode windows: an ANSI edit control keeps what is typed or pasted in the code page,
    // where a character it lacks has become its nearest one already.
    HWND control =
        CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_nextId++)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    m_controls[control] = std::move(onNotify);
    return control;
}

void Win32FormWindow::RemoveControl(HWND control)
{
    m_controls.erase(control);
    m_looks.erase(control);
    m_names.erase(control);
    if (control == m_focus)
        m_focus = nullptr;
    if (control == m_default)
        m_default = nullptr;
    if (control == m_cancel)
        m_cancel = nullptr;
    DestroyWindow(control);
}

namespace {

// Answers WM_GETOBJECT for a named control: the system's own object, with the form's name.
LRESULT CALLBACK NamedControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
        const auto name = [control] {
            // Read through the window, which an accessible object kept by a client may outlive.
            const std::wstring text = Win32FormWindow::ControlName(control);
            return std::vector<AccessibleItem>{AccessibleItem{ROLE_SYSTEM_CLIENT, text, L"", L"", 0, {}}};
        };
        return AnswerGetObject(control, wParam, name, nullptr, true);
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(control, &NamedControl, 2);
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void Win32FormWindow::NameControl(HWND control, const std::string& name)
{
    if (m_names.insert_or_assign(control, name).second)
        SetWindowSubclass(control, &NamedControl, 2, 0);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

std::wstring Win32FormWindow::ControlName(HWND control)
{
    const HWND parent = IsWindow(control) ? GetParent(control) : nullptr;
    Win32FormWindow* form = parent ? FormOf(parent) : nullptr;
    if (!form)
        return L"";
    const auto found = form->m_names.find(control);
    return found == form->m_names.end() ? L"" : WidenText(found->second);
}

void Win32FormWindow::SetControlLook(HWND control, std::function<LRESULT(HDC)> onColor)
{
    m_looks[control] = std::move(onColor);
}

std::unique_ptr<Label> Win32FormWindow::CreateLabel()
{
    return CreateWin32FormLabel(*this, false);
}

std::unique_ptr<Label> Win32FormWindow::CreateLink()
{
    return CreateWin32FormLabel(*this, true);
}

std::unique_ptr<FormEdit> Win32FormWindow::CreateEdit()
{
    return CreateWin32FormEdit(*this);
}

std::unique_ptr<FormButton> Win32FormWindow::CreateButton()
{
    return std::make_unique<Win32FormButton>(*this);
}

std::unique_ptr<FormDateField> Win32FormWindow::CreateDateField()
{
    return CreateWin32FormDateField(*this);
}

std::unique_ptr<FormChoice> Win32FormWindow::CreateChoice()
{
    return CreateWin32FormChoice(*this);
}

std::unique_ptr<FormTimeField> Win32FormWindow::CreateTimeField()
{
    return CreateWin32FormTimeField(*this);
}

std::unique_ptr<FormFrame> Win32FormWindow::CreateFrame(FrameStyle style)
{
    return CreateWin32FormFrame(*this, style);
}

bool Win32FormWindow::TakeDialogKey(MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd)
        return false;
    Win32FormWindow* form = FormOf(message.hwnd);
    if (!form)
        return false;
    if (form->TakeButtonKey(message))
        return true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB)
        PutInReadingOrder(form->m_window);
    return IsDialogMessageW(form->m_window, &message) != 0;
}

bool Win32FormWindow::TakeButtonKey(const MSG& message) const
{
    // As a dialog takes them: Enter clicks the focused button, else the default one; Esc the
    // cancel button. A form without such a button leaves the keys to its controls.
    if (message.message != WM_KEYDOWN)
        return false;
    // Esc closes a window without a cancel button, as its close box does.
    if (message.wParam == VK_ESCAPE && !m_cancel && m_onCloseKey) {
        Call(m_onCloseKey);
        return true;
    }
    HWND button = nullptr;
    if (message.wParam == VK_RETURN && m_default)
        button = IsPushButton(GetFocus()) && IsChild(m_window, GetFocus()) ? GetFocus() : m_default;
    else if (message.wParam == VK_ESCAPE && m_cancel)
        button = m_cancel;
    if (!button || !IsWindowEnabled(button))
        return false;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

LRESULT CALLBACK Win32FormWindow::Colors(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self)
{
    if (message == WM_CTLCOLORSTATIC) {
        const auto& looks = reinterpret_cast<Win32FormWindow*>(self)->m_looks;
        const auto found = looks.find(reinterpret_cast<HWND>(lParam));
        if (found != looks.end() && found->second) {
            if (const LRESULT brush = found->second(reinterpret_cast<HDC>(wParam)))
                return brush;
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

bool Win32FormWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(m_window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    case WM_ACTIVATE:
        // As a dialog: the focus goes back where it was when the window is active again.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); IsChild(m_window, focus))
                m_focus = focus;
        } else {
            RestoreFocus();
        }
        return true;
    case WM_CLOSE:
        ShowWindow(m_window, SW_HIDE);
        return true;
    case WM_COMMAND: {
        // A handler may destroy controls, this one among them: it runs from a copy.
        const auto found = m_controls.find(reinterpret_cast<HWND>(lParam));
        if (found == m_controls.end() || !found->second)
            return false;
        const std::function<void(UINT)> handler = found->second;
        handler(HIWORD(wParam));
        return true;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto found = m_controls.find(header->hwndFrom);
        if (found == m_controls.end() || !found->second)
            return false;
        const std::function<void(UINT)> handler = found->second;
        handler(header->code);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace pelivar
