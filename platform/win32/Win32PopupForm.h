/*
 * Puts up a small window that stays above the others and leaves the focus in the user's own
 * window. Show and Hide also tell the application window whether the pop-up is up. Activation and
 * right clicks go from the window procedure to the stored handlers, called through that
 * application window.
 */
#pragma once
#include <windows.h>

#include "platform/win32/Win32AppWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// A borderless, top-most WS_POPUP owned by the application window: no task-bar button, and
// it never takes the focus.
class Win32PopupForm : public PopupForm {
public:
    explicit Win32PopupForm(Win32AppWindow& app);
    ~Win32PopupForm() override;
    // The window's user data points at this object and the destructor destroys the window, so a
    // copy would leave two owners of one handle.
    Win32PopupForm(const Win32PopupForm&) = delete;
    Win32PopupForm& operator=(const Win32PopupForm&) = delete;

    void SetBounds(const Rect& bounds) override;
    void SetInnerBorder(int pixels) override { m_innerBorder = pixels; }
    void Show() override;
    void Hide() override;
    bool Visible() const override;
    void BringToFront() override;
    void SetAccessibleName(const std::string& name) override;
    void SetOnActivate(std::function<void()> onActivate) override { m_onActivate = std::move(onActivate); }
    void SetOnRightButtonDown(std::function<void(Point)> onRightButtonDown) override
    {
        m_onRightButtonDown = std::move(onRightButtonDown);
    }
    std::unique_ptr<Label> CreateLabel(const std::string& role) override;

    HWND Handle() const { return m_window; }
    int InnerBorder() const { return m_innerBorder; }
    Win32AppWindow& App() const { return m_app; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Win32AppWindow& m_app;
    HWND m_window = nullptr;
    int m_innerBorder = 0;
    std::function<void()> m_onActivate;
    // Receives the press in screen coordinates.
    std::function<void(Point)> m_onRightButtonDown;
};

}  // namespace pelivar
