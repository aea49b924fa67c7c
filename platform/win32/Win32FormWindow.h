#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32Font.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// An overlapped window with a fixed border and a task-bar button, holding common controls in
// the system's message font (the font the dialogs' controls are measured in). Closing it hides it.
// Shown modally it is a dialog owned by the application's window.
class Win32FormWindow : public FormWindow {
public:
    explicit Win32FormWindow(Win32AppWindow& app);
    ~Win32FormWindow() override;
    Win32FormWindow(const Win32FormWindow&) = delete;
    Win32FormWindow& operator=(const Win32FormWindow&) = delete;

    void SetTitle(const std::string& title) override;
    void SetClientSize(Size size) override;
    void Show() override;
    void ShowModal() override;
    void Hide() override;
    bool Visible() const override;
    void SetDefaultButton(FormButton& button) override;
    void SetCancelButton(FormButton& button) override;
    void SetOnCloseKey(std::function<void()> onCloseKey) override { m_onCloseKey = std::move(onCloseKey); }
    std::unique_ptr<Label> CreateLabel() override;
    std::unique_ptr<Label> CreateLink() override;
    std::unique_ptr<FormEdit> CreateEdit() override;
    std::unique_ptr<FormButton> CreateButton() override;
    std::unique_ptr<FormDateField> CreateDateField() override;
    std::unique_ptr<FormChoice> CreateChoice() override;
    std::unique_ptr<FormTimeField> CreateTimeField() override;
    std::unique_ptr<FormFrame> CreateFrame(FrameStyle style) override;

    HWND Handle() const { return m_window; }
    // Tab, Shift+Tab and the arrow keys move between a form's controls as in a dialog, Enter and
    // Esc click its default and cancel buttons: true when the message was a form's key and has
    // been handled.
    static bool TakeDialogKey(MSG& message);
    // A child control of this window, in its font, with a handler for the notification codes
    // it sends (WM_COMMAND's and WM_NOTIFY's); RemoveControl destroys it.
    HWND AddControl(const wchar_t* className, DWORD style, DWORD exStyle, std::function<void(UINT code)> onNotify);
    void RemoveControl(HWND control);
    // The name assistive technology reads for a control: its label's, or what a button does.
    void NameControl(HWND control, const std::string& name);
    // The name the form gave a control of one of its windows, "" for none.
    static std::wstring ControlName(HWND control);
    // Colours a static control (WM_CTLCOLORSTATIC): onColor returns its brush, or 0 for the window's.
    void SetControlLook(HWND control, std::function<LRESULT(HDC)> onColor);
    // Runs a control's callback as the application's window runs the forms' callbacks.
    void Call(const std::function<void()>& callback) const { m_app.Call(callback); }

private:
    template <typename Owner>
    friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK Colors(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // Enter and Esc for the default and cancel buttons.
    bool TakeButtonKey(const MSG& message) const;
    // Gives the focus back to the control that had it, else to the first in reading order.
    void RestoreFocus();

    Win32AppWindow& m_app;
    HWND m_window = nullptr;
    // The same font the dialogs' controls are measured in.
    GdiFont m_font;
    bool m_placed = false;
    Size m_clientSize;
    int m_nextId = 1000;
    HWND m_focus = nullptr;
    HWND m_default = nullptr;
    HWND m_cancel = nullptr;
    std::map<HWND, std::function<void(UINT)>> m_controls;
    std::map<HWND, std::function<LRESULT(HDC)>> m_looks;
    std::function<void()> m_onCloseKey;
    std::map<HWND, std::string> m_names;  // the accessible names the form gave its controls
};

}  // namespace pelivar
