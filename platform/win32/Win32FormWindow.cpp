#include "platform/win32/Win32FormWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "platform/win32/Win32Text.h"
#include "ui/toolkit/ReadingOrder.h"
#include "ui/toolkit/TypedDate.h"

namespace pelivar {

namespace {

const char* const ClassName = "PelivarFormWindow";
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD ExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
// A drop-down list's window reaches below its field by the list's height.
constexpr int DroppedListHeight = 160;

// What the person typed or pasted, in the program's 8-bit text. The system's nearest character
// for one the code page lacks may be an ASCII one (a full-width "１" gives "1"): such a character
// comes as "?", so that no other digits or letters pass for ASCII ones.
std::string TypedText(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(std::max(0, GetWindowTextW(control, text.data(), static_cast<int>(text.size())))));
    for (wchar_t& c : text) {
        if (c < 0x80)
            continue;
        const std::string nearest = NarrowText(&c, 1);
        if (nearest.size() == 1 && static_cast<unsigned char>(nearest[0]) < 0x80)
            c = L'?';
    }
    return NarrowText(text.data(), text.size());
}

// Tab goes through the controls in the order they are read, by rows and then left to right,
// whatever order they were made in (a new date makes its rows anew): it follows the z-order.
void PutInReadingOrder(HWND form)
{
    struct Placed {
        HWND control;
        RECT bounds;
    };
    std::vector<Placed> placed;
    for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        Placed item{control, {}};
        GetWindowRect(control, &item.bounds);
        placed.push_back(item);
    }
    SortInReadingOrder(
        placed.begin(), placed.end(), GetSystemMetrics(SM_CYMENU) / 2,
        [](const Placed& item) { return item.bounds.top; }, [](const Placed& item) { return item.bounds.left; });
    for (const Placed& item : placed)
        SetWindowPos(item.control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// A child control, destroyed with its object.
class Control {
public:
    Control(Win32FormWindow& window, const char* className, DWORD style, DWORD exStyle,
            std::function<void(UINT)> onNotify = {})
        : m_window(window), m_handle(window.AddControl(className, style, exStyle, std::move(onNotify)))
    {
    }
    ~Control() { m_window.RemoveControl(m_handle); }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return m_handle; }
    void Place(const Rect& bounds, int extraHeight = 0) const
    {
        MoveWindow(m_handle, bounds.left, bounds.top, bounds.width, bounds.height + extraHeight, TRUE);
        // A moved or grown control keeps the pixels it drew at its old size and repaints only
        // the uncovered strip; a static control draws a new text at once, in its old bounds.
        InvalidateRect(m_handle, nullptr, TRUE);
    }
    // Runs a user's action's callback; changes the program makes itself run none.
    void Notify(const std::function<void()>& callback) const
    {
        if (!m_quiet && callback)
            m_window.Call(callback);
    }
    // Runs change without notifications.
    template <typename Change>
    void Quietly(Change change)
    {
        m_quiet = true;
        change();
        m_quiet = false;
    }

private:
    Win32FormWindow& m_window;
    HWND m_handle;
    bool m_quiet = false;
};

class Win32FormText : public FormText {
public:
    explicit Win32FormText(Win32FormWindow& window) : m_control(window, "STATIC", SS_LEFT | SS_NOPREFIX, 0) {}
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetText(const std::string& text) override { SetWindowTextA(m_control.Handle(), text.c_str()); }

private:
    Control m_control;
};

class Win32FormEdit : public FormEdit {
public:
    explicit Win32FormEdit(Win32FormWindow& window)
        : m_control(window, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, [this](UINT code) {
              if (code == EN_CHANGE)
                  m_control.Notify(m_onEdit);
          })
    {
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetText(const std::string& text) override
    {
        m_control.Quietly([&] { SetWindowTextA(m_control.Handle(), text.c_str()); });
    }
    std::string Text() const override { return TypedText(m_control.Handle()); }
    void SetOnEdit(std::function<void()> onEdit) override { m_onEdit = std::move(onEdit); }

private:
    Control m_control;
    std::function<void()> m_onEdit;
};

class Win32FormButton : public FormButton {
public:
    explicit Win32FormButton(Win32FormWindow& window)
        : m_control(window, "BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, [this](UINT code) {
              if (code == BN_CLICKED)
                  m_control.Notify(m_onClick);
          })
    {
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetText(const std::string& text) override { SetWindowTextA(m_control.Handle(), text.c_str()); }
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }

private:
    Control m_control;
    std::function<void()> m_onClick;
};

// The user's short date form, its quoted literals unquoted ("dd.MM.yyyy").
std::string ShortDateFormat()
{
    char buffer[80] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, sizeof buffer) == 0)
        return {};
    std::string format = buffer;
    std::erase(format, '\'');
    return format;
}

bool IsDateCharacter(WPARAM c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/';
}

// A date picker that also takes a whole date typed or pasted: the picker edits one part at a
// time, so the characters typed since the last other key are read as well, and a whole date
// among them (yyyy-mm-dd, yyyymmdd or the user's short form) is taken as it is complete.
class Win32FormDateField : public FormDateField {
public:
    explicit Win32FormDateField(Win32FormWindow& window)
        : m_control(window, DATETIMEPICK_CLASSA, WS_TABSTOP | DTS_SHORTDATEFORMAT, 0, [this](UINT code) {
              if (code == static_cast<UINT>(DTN_DATETIMECHANGE))
                  m_control.Notify(m_onChange);
          })
    {
        SendMessageA(m_control.Handle(), DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("yyyy'-'MM'-'dd"));
        SetWindowSubclass(m_control.Handle(), &Win32FormDateField::Typed, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~Win32FormDateField() override { RemoveWindowSubclass(m_control.Handle(), &Win32FormDateField::Typed, 1); }
    Win32FormDateField(const Win32FormDateField&) = delete;
    Win32FormDateField& operator=(const Win32FormDateField&) = delete;

    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetDate(CalendarDay date) override
    {
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(date.year);
        time.wMonth = static_cast<WORD>(date.month);
        time.wDay = static_cast<WORD>(date.day);
        m_control.Quietly(
            [&] { SendMessageA(m_control.Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)); });
    }
    CalendarDay Date() const override
    {
        SYSTEMTIME time{};
        if (SendMessageA(m_control.Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID)
            return {};
        return {time.wYear, time.wMonth, time.wDay};
    }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    static LRESULT CALLBACK Typed(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        return reinterpret_cast<Win32FormDateField*>(self)->OnMessage(window, message, wParam, lParam);
    }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_CHAR:
            if (wParam == 0x16) {  // Ctrl+V
                Paste();
                return 0;
            }
            if (IsDateCharacter(wParam)) {
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                m_typed += static_cast<char>(wParam);
                if (m_typed.size() > 12)
                    m_typed.erase(0, m_typed.size() - 12);
                // The longest whole date that ends with the last character typed.
                for (std::size_t from = 0; from < m_typed.size(); ++from) {
                    if (const std::optional<CalendarDay> date =
                            ReadTypedDate(m_typed.substr(from), ShortDateFormat())) {
                        m_typed.clear();
                        Take(*date);
                        break;
                    }
                }
                return result;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
                Paste();
                return 0;
            }
            if (!IsTypingKey(wParam))
                m_typed.clear();
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            m_typed.clear();
            break;
        default:
            break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    // Keys whose characters come next as WM_CHAR, and the modifiers.
    static bool IsTypingKey(WPARAM key)
    {
        return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) || key == VK_OEM_MINUS ||
               key == VK_OEM_PERIOD || key == VK_OEM_2 || key == VK_SHIFT || key == VK_CONTROL || key == 'V';
    }

    void Paste()
    {
        m_typed.clear();
        if (!OpenClipboard(m_control.Handle()))
            return;
        std::string text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
                // A date is ASCII; anything else only keeps it from being one.
                for (const wchar_t* c = wide; *c; ++c)
                    text += *c < 128 ? static_cast<char>(*c) : '?';
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        // A line copied with its end.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (const std::optional<CalendarDay> date = ReadTypedDate(text, ShortDateFormat()))
            Take(*date);
    }

    void Take(const CalendarDay& date)
    {
        SetDate(date);
        m_control.Notify(m_onChange);
    }

    Control m_control;
    std::function<void()> m_onChange;
    std::string m_typed;  // what was typed since the last other key
};

class Win32FormChoice : public FormChoice {
public:
    explicit Win32FormChoice(Win32FormWindow& window)
        : m_control(window, "COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, [this](UINT code) {
              if (code == CBN_SELCHANGE)
                  m_control.Notify(m_onChange);
          })
    {
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds, DroppedListHeight); }
    void SetItems(const std::vector<std::string>& items) override
    {
        HWND box = m_control.Handle();
        m_control.Quietly([&] {
            SendMessageA(box, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : items)
                SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            SendMessageA(box, CB_SETCURSEL, items.empty() ? static_cast<WPARAM>(-1) : 0, 0);
        });
    }
    void Choose(int index) override
    {
        m_control.Quietly([&] { SendMessageA(m_control.Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); });
    }
    int Chosen() const override
    {
        const LRESULT chosen = SendMessageA(m_control.Handle(), CB_GETCURSEL, 0, 0);
        return chosen == CB_ERR ? -1 : static_cast<int>(chosen);
    }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    Control m_control;
    std::function<void()> m_onChange;
};

}  // namespace

Win32FormWindow::Win32FormWindow(Win32AppWindow& app) : m_app(app), m_font(CreateMessageFont())
{
    RegisterOwnedWindowClass<Win32FormWindow>(ClassName, LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    // No owner: a window of its own with a task-bar button.
    m_window = CreateWindowExA(ExStyle, ClassName, "", Style, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, nullptr, nullptr,
                               GetModuleHandleA(nullptr), this);
}

Win32FormWindow::~Win32FormWindow()
{
    if (m_window)
        DestroyWindow(m_window);
}

void Win32FormWindow::SetTitle(const std::string& title)
{
    SetWindowTextA(m_window, title.c_str());
}

void Win32FormWindow::SetClientSize(Size size)
{
    RECT outer{0, 0, size.width, size.height};
    AdjustWindowRectEx(&outer, Style, FALSE, ExStyle);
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
        if (GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) {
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
    UpdateWindow(m_window);
}

bool Win32FormWindow::Visible() const
{
    return IsWindowVisible(m_window) != 0;
}

HWND Win32FormWindow::AddControl(const char* className, DWORD style, DWORD exStyle, std::function<void(UINT)> onNotify)
{
    // Unicode windows: an ANSI edit control keeps what is typed or pasted in the code page,
    // where a character it lacks has become its nearest one already.
    const std::wstring wideClass(className, className + std::strlen(className));
    HWND control =
        CreateWindowExW(exStyle, wideClass.c_str(), L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_nextId++)), GetModuleHandleW(nullptr), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    m_controls[control] = std::move(onNotify);
    return control;
}

void Win32FormWindow::RemoveControl(HWND control)
{
    m_controls.erase(control);
    DestroyWindow(control);
}

std::unique_ptr<FormText> Win32FormWindow::CreateText()
{
    return std::make_unique<Win32FormText>(*this);
}

std::unique_ptr<FormEdit> Win32FormWindow::CreateEdit()
{
    return std::make_unique<Win32FormEdit>(*this);
}

std::unique_ptr<FormButton> Win32FormWindow::CreateButton()
{
    return std::make_unique<Win32FormButton>(*this);
}

std::unique_ptr<FormDateField> Win32FormWindow::CreateDateField()
{
    return std::make_unique<Win32FormDateField>(*this);
}

std::unique_ptr<FormChoice> Win32FormWindow::CreateChoice()
{
    return std::make_unique<Win32FormChoice>(*this);
}

bool Win32FormWindow::TakeDialogKey(MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd)
        return false;
    HWND form = GetAncestor(message.hwnd, GA_ROOT);
    char name[32];
    if (!form || !GetClassNameA(form, name, sizeof name) || std::strcmp(name, ClassName) != 0)
        return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB)
        PutInReadingOrder(form);
    return IsDialogMessageA(form, &message) != 0;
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
