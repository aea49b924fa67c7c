/*
 * Puts Windows controls behind the toolkit's form interfaces, each class owning one Win32Control
 * that creates the child window and destroys it again. Where a class listens for changes, the
 * notification code from the window reaches the lambda given to Win32Control, which runs the
 * stored callback through Notify. Changes the program makes to a value go through Quietly, so
 * those callbacks report only what the user did. The date field also subclasses its picker to
 * catch typed and pasted dates, and the frame subclasses its control to paint its inside. The
 * classes stay private to the file; the functions at its end hand them out as interfaces.
 */
#include "platform/win32/Win32FormControls.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "platform/win32/Win32Text.h"
#include "ui/toolkit/TypedDate.h"

namespace pelivar {

namespace {

// A drop-down list's window reaches below its field by the list's height.
constexpr int DroppedListHeight = 160;

class Win32FormEdit : public FormEdit {
public:
    explicit Win32FormEdit(Win32FormWindow& window)
        : m_control(window, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, [this](UINT code) {
              if (code == EN_CHANGE)
                  m_control.Notify(m_onEdit);
          })
    {
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetAccessibleName(const std::string& name) override { m_control.SetAccessibleName(name); }
    void SetText(const std::string& text) override
    {
        // An edit control sends EN_CHANGE for a text set by the program too, so without Quietly
        // this would run m_onEdit as if the user had typed.
        m_control.Quietly([&] { SetWindowUtf8Text(m_control.Handle(), text); });
    }
    // What was typed or pasted, every character as it is: a full-width "１" stays one, which no
    // reader of ASCII digits takes for "1".
    std::string Text() const override { return WindowText(m_control.Handle()); }
    void SetOnEdit(std::function<void()> onEdit) override { m_onEdit = std::move(onEdit); }

private:
    Win32Control m_control;
    std::function<void()> m_onEdit;
};

// The user's short date form, its quoted literals unquoted ("dd.MM.yyyy").
std::string ShortDateFormat()
{
    wchar_t buffer[80] = {};
    // The call returns 0 when it fails, and the format is then empty.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, static_cast<int>(std::size(buffer))) == 0)
        return {};
    std::string format = NarrowText(std::wstring(buffer));
    // Drops each quote mark but keeps what stood between them: "d'.'M'.'yyyy" becomes "d.M.yyyy".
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
        : m_control(window, DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_SHORTDATEFORMAT, 0, [this](UINT code) {
              if (code == static_cast<UINT>(DTN_DATETIMECHANGE))
                  m_control.Notify(m_onChange);
          })
    {
        // Shows year, month and day in this order whatever the user's locale, in place of the
        // short form the window style asks for. The quotes make the hyphens literal text.
        SendMessageW(m_control.Handle(), DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy'-'MM'-'dd"));
        // The subclass sees the picker's messages before the picker does. It holds this object's
        // address, as the lambda above does, so the object must not be copied or moved.
        SetWindowSubclass(m_control.Handle(), &Win32FormDateField::Typed, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // Runs before m_control destroys the window. Otherwise a late message, such as WM_KILLFOCUS,
    // would reach OnMessage when m_typed is already gone.
    ~Win32FormDateField() override { RemoveWindowSubclass(m_control.Handle(), &Win32FormDateField::Typed, 1); }
    Win32FormDateField(const Win32FormDateField&) = delete;
    Win32FormDateField& operator=(const Win32FormDateField&) = delete;

    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetAccessibleName(const std::string& name) override { m_control.SetAccessibleName(name); }
    void SetDate(CalendarDate date) override
    {
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(date.year);
        time.wMonth = static_cast<WORD>(date.month);
        time.wDay = static_cast<WORD>(date.day);
        m_control.Quietly(
            [&] { SendMessageW(m_control.Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)); });
    }
    CalendarDate Date() const override
    {
        SYSTEMTIME time{};
        // Anything but GDT_VALID means the picker gave no date; the caller then gets a default
        // CalendarDate.
        if (SendMessageW(m_control.Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID)
            return {};
        return {time.wYear, time.wMonth, time.wDay};
    }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    static LRESULT CALLBACK Typed(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        return reinterpret_cast<Win32FormDateField*>(self)->OnMessage(window, message, wParam, lParam);
    }

    // Collects date characters in m_typed and takes a whole date once they form one. Messages that
    // end in a paste stop here; the others still reach the picker through DefSubclassProc, so its
    // editing part by part goes on working.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_CHAR:
            if (wParam == 0x16) {  // Ctrl+V
                Paste();
                return 0;
            }
            if (IsDateCharacter(wParam)) {
                // The picker handles the character first. If it came after Take, the last digit
                // would edit a part of the date just set.
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                m_typed += static_cast<char>(wParam);
                // Keeps the last 12 characters, room enough for the ten of yyyy-mm-dd; a
                // thirteenth pushes out the oldest.
                if (m_typed.size() > 12)
                    m_typed.erase(0, m_typed.size() - 12);
                // The longest whole date that ends with the last character typed.
                for (std::size_t from = 0; from < m_typed.size(); ++from) {
                    // Starts with all that was typed and drops one character from the front at
                    // each step. With "72026-05-04" collected, the second try reads "2026-05-04",
                    // so a stray digit before a date does no harm.
                    if (const std::optional<CalendarDate> date =
                            ReadTypedDate(m_typed.substr(from), ShortDateFormat())) {
                        // Emptied so that the next digit starts a new date instead of extending
                        // the one just taken.
                        m_typed.clear();
                        Take(*date);
                        break;
                    }
                }
                return result;
            }
            break;
        case WM_KEYDOWN:
            // Shift+Insert produces no WM_CHAR, so it is caught as a key press. GetKeyState is
            // negative while the key is down.
            if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
                Paste();
                return 0;
            }
            // Backspace, Tab, the arrows and the like change or leave the part being edited, so
            // characters typed after them do not continue the earlier ones.
            if (!IsTypingKey(wParam))
                m_typed.clear();
            break;
        // A date is never pieced together from characters typed before and after the focus moved.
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
        // The numeric pad's range runs from its digits through its operators to VK_DIVIDE. Shift
        // counts because some keyboard layouts need it for digits or the slash; clearing on it
        // would break a date in the middle.
        return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) || key == VK_OEM_MINUS ||
               key == VK_OEM_PERIOD || key == VK_OEM_2 || key == VK_SHIFT || key == VK_CONTROL || key == 'V';
    }

    // Takes the clipboard's text when the whole of it is a date; unlike typing, it does not look
    // for a date at the end of a longer text. In all other cases, also when another program holds
    // the clipboard open, the picker keeps its date.
    void Paste()
    {
        m_typed.clear();
        if (!OpenClipboard(m_control.Handle()))
            return;
        std::string text;
        // The handle stays the clipboard's: it is unlocked but not freed, and the text is copied
        // out before CloseClipboard, after which the handle may no longer be used.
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
        if (const std::optional<CalendarDate> date = ReadTypedDate(text, ShortDateFormat()))
            Take(*date);
    }

    // SetDate is quiet, so the callback is run here by hand: a date typed or pasted whole is the
    // user's change.
    void Take(const CalendarDate& date)
    {
        SetDate(date);
        m_control.Notify(m_onChange);
    }

    Win32Control m_control;
    std::function<void()> m_onChange;
    std::string m_typed;  // what was typed since the last other key
};

class Win32FormChoice : public FormChoice {
public:
    explicit Win32FormChoice(Win32FormWindow& window)
        : m_control(window, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, [this](UINT code) {
              if (code == CBN_SELCHANGE)
                  m_control.Notify(m_onChange);
          })
    {
    }
    // A combo box takes its window height as the height with the list dropped down: bounds 24 high
    // ask for 24 + 160 = 184.
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds, DroppedListHeight); }
    void SetAccessibleName(const std::string& name) override { m_control.SetAccessibleName(name); }
    // Replaces the list and selects its first item, or none when it is empty. The earlier choice
    // is lost without a callback, so a caller that wants it back must call Choose afterwards. The
    // box does not sort, so an index here is the position in items.
    void SetItems(const std::vector<std::string>& items) override
    {
        HWND box = m_control.Handle();
        m_control.Quietly([&] {
            SendMessageW(box, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : items)
                SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenText(item).c_str()));
            SendMessageW(box, CB_SETCURSEL, items.empty() ? static_cast<WPARAM>(-1) : 0, 0);
        });
    }
    void Choose(int index) override
    {
        // An index of -1, or one past the last item, leaves nothing selected.
        m_control.Quietly([&] { SendMessageW(m_control.Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); });
    }
    int Chosen() const override
    {
        const LRESULT chosen = SendMessageW(m_control.Handle(), CB_GETCURSEL, 0, 0);
        return chosen == CB_ERR ? -1 : static_cast<int>(chosen);
    }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    Win32Control m_control;
    std::function<void()> m_onChange;
};

// A time of day in the user's long time format; the picker keeps today's date.
class Win32FormTimeField : public FormTimeField {
public:
    explicit Win32FormTimeField(Win32FormWindow& window)
        : m_control(window, DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_TIMEFORMAT, 0)
    {
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetAccessibleName(const std::string& name) override { m_control.SetAccessibleName(name); }
    void SetTime(double timeOfDay) override
    {
        // Kept for Time to return if the picker gives no time; the user's edits do not change it.
        m_time = timeOfDay;
        SYSTEMTIME time{};
        // The picker takes a SYSTEMTIME only with a valid date in it, which a zeroed one lacks.
        GetLocalTime(&time);
        const int seconds = SecondOfDay(timeOfDay);
        // 45296 seconds give 12 hours, 754 % 60 = 34 minutes and 56 seconds.
        time.wHour = static_cast<WORD>(seconds / 3600);
        time.wMinute = static_cast<WORD>(seconds / 60 % 60);
        time.wSecond = static_cast<WORD>(seconds % 60);
        time.wMilliseconds = 0;
        m_control.Quietly(
            [&] { SendMessageW(m_control.Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)); });
    }
    double Time() const override
    {
        SYSTEMTIME time{};
        if (SendMessageW(m_control.Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID)
            return m_time;
        // A fraction of the day in whole seconds: 18:00:00 is 64800 / 86400 = 0.75.
        return (time.wHour * 3600 + time.wMinute * 60 + time.wSecond) / 86400.0;
    }

private:
    Win32Control m_control;
    double m_time = 0;
};

// An etched frame: a static control that draws no text. It lies under the controls it holds and
// paints its inside (which its window, clipping its children, leaves to it) only around them.
class Win32FormFrame : public FormFrame {
public:
    explicit Win32FormFrame(Win32FormWindow& window) : m_control(window, L"STATIC", SS_ETCHEDFRAME | WS_CLIPSIBLINGS, 0)
    {
        SetWindowSubclass(m_control.Handle(), &Win32FormFrame::Erase, 1, 0);
    }
    ~Win32FormFrame() override { RemoveWindowSubclass(m_control.Handle(), &Win32FormFrame::Erase, 1); }
    Win32FormFrame(const Win32FormFrame&) = delete;
    Win32FormFrame& operator=(const Win32FormFrame&) = delete;

    void SetBounds(const Rect& bounds) override
    {
        m_control.Place(bounds);
        // Puts the frame beneath its siblings again at each placing; the flags make the call
        // ignore the zero position and size.
        SetWindowPos(m_control.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

private:
    static LRESULT CALLBACK Erase(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
    {
        if (message == WM_ERASEBKGND) {
            RECT client{};
            GetClientRect(window, &client);
            // The etched style draws only the edges, so the inside is filled here in the dialog
            // colour. The brush is the system's and must not be deleted; returning 1 reports the
            // background as erased.
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    Win32Control m_control;
};

}  // namespace

// Here as in the functions below, window must outlive the control: Win32Control keeps a reference
// to it and calls RemoveControl on it when destroyed.
std::unique_ptr<FormEdit> CreateWin32FormEdit(Win32FormWindow& window)
{
    return std::make_unique<Win32FormEdit>(window);
}

std::unique_ptr<FormDateField> CreateWin32FormDateField(Win32FormWindow& window)
{
    return std::make_unique<Win32FormDateField>(window);
}

std::unique_ptr<FormChoice> CreateWin32FormChoice(Win32FormWindow& window)
{
    return std::make_unique<Win32FormChoice>(window);
}

std::unique_ptr<FormTimeField> CreateWin32FormTimeField(Win32FormWindow& window)
{
    return std::make_unique<Win32FormTimeField>(window);
}

std::unique_ptr<FormFrame> CreateWin32FormFrame(Win32FormWindow& window, FrameStyle /*style*/)
{
    // Windows draws the bevel and the panel alike, as the etched frame of its dialogs.
    return std::make_unique<Win32FormFrame>(window);
}

}  // namespace pelivar
