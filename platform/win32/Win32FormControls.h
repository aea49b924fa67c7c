#pragma once
// The controls of a Win32FormWindow: common controls, children of the window, in its font.

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/win32/Win32Font.h"
#include "platform/win32/Win32FormWindow.h"
#include "platform/win32/Win32WindowText.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// A child control, destroyed with its object.
class Win32Control {
public:
    Win32Control(Win32FormWindow& window, const wchar_t* className, DWORD style, DWORD exStyle,
                 std::function<void(UINT)> onNotify = {})
        : m_window(window), m_handle(window.AddControl(className, style, exStyle, std::move(onNotify)))
    {
    }
    ~Win32Control() { m_window.RemoveControl(m_handle); }
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    HWND Handle() const { return m_handle; }
    void Place(const Rect& bounds, int extraHeight = 0) const
    {
        MoveWindow(m_handle, bounds.left, bounds.top, bounds.width, bounds.height + extraHeight, TRUE);
        // A moved or grown control keeps the pixels it drew at its old size and repaints only
        // the uncovered strip; a static control draws a new text at once, in its old bounds.
        InvalidateRect(m_handle, nullptr, TRUE);
    }
    // What assistive technology reads for the control, in place of its text.
    void SetAccessibleName(const std::string& name) const { m_window.NameControl(m_handle, name); }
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

class Win32FormButton : public FormButton {
public:
    explicit Win32FormButton(Win32FormWindow& window)
        : m_control(window, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, [this](UINT code) {
              if (code == BN_CLICKED)
                  m_control.Notify(m_onClick);
          })
    {
    }
    void SetBounds(const Rect& bounds) override { m_control.Place(bounds); }
    void SetText(const std::string& text) override { SetWindowUtf8Text(m_control.Handle(), text); }
    void SetFont(const Font& font) override
    {
        m_font = CreateGdiFont(font);
        SendMessageW(m_control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    }
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }
    void SetAccessibleName(const std::string& name) override { m_control.SetAccessibleName(name); }
    HWND Handle() const { return m_control.Handle(); }

private:
    Win32Control m_control;
    GdiFont m_font;
    std::function<void()> m_onClick;
};

std::unique_ptr<Label> CreateWin32FormLabel(Win32FormWindow& window, bool link);
std::unique_ptr<FormEdit> CreateWin32FormEdit(Win32FormWindow& window);
std::unique_ptr<FormDateField> CreateWin32FormDateField(Win32FormWindow& window);
std::unique_ptr<FormChoice> CreateWin32FormChoice(Win32FormWindow& window);
std::unique_ptr<FormTimeField> CreateWin32FormTimeField(Win32FormWindow& window);
std::unique_ptr<FormFrame> CreateWin32FormFrame(Win32FormWindow& window, FrameStyle style);

}  // namespace pelivar
