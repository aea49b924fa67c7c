#pragma once
#include <windows.h>

#include <functional>
#include <map>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32Font.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// An overlapped window with a fixed border and a task-bar button, holding common controls in
// the system's message font (the font the dialogs' controls are measured in). Closing it hides it.
class Win32FormWindow : public FormWindow {
public:
    explicit Win32FormWindow(Win32AppWindow& app);
    ~Win32FormWindow() override;
    Win32FormWindow(const Win32FormWindow&) = delete;
    Win32FormWindow& operator=(const Win32FormWindow&) = delete;

    void SetTitle(const std::string& title) override;
    void SetClientSize(Size size) override;
    void Show() override;
    bool Visible() const override;
    std::unique_ptr<FormText> CreateText() override;
    std::unique_ptr<FormEdit> CreateEdit() override;
    std::unique_ptr<FormButton> CreateButton() override;
    std::unique_ptr<FormDateField> CreateDateField() override;
    std::unique_ptr<FormChoice> CreateChoice() override;

    HWND Handle() const { return m_window; }
    // Tab, Shift+Tab and the arrow keys move between a form's controls as in a dialog: true when
    // the message was a form's key and has been handled.
    static bool TakeDialogKey(MSG& message);
    // A child control of this window, in its font, with a handler for the notification codes
    // it sends (WM_COMMAND's and WM_NOTIFY's); RemoveControl destroys it.
    HWND AddControl(const char* className, DWORD style, DWORD exStyle, std::function<void(UINT code)> onNotify);
    void RemoveControl(HWND control);
    // Runs a control's callback as the application's window runs the forms' callbacks.
    void Call(const std::function<void()>& callback) const { m_app.Call(callback); }

private:
    template <typename Owner>
    friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    Win32AppWindow& m_app;
    HWND m_window = nullptr;
    // The same font the dialogs' controls are measured in.
    GdiFont m_font;
    bool m_placed = false;
    int m_nextId = 1000;
    std::map<HWND, std::function<void(UINT)>> m_controls;
};

}  // namespace pelivar
