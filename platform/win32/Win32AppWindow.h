#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "platform/win32/Win32OwnedWindow.h"

namespace pelivar {

// The program's hidden top-level window: owner of the pop-up, the dialogs and the menu, and
// receiver of the tray icon's messages, the timers' ticks and the menu's commands.
class Win32AppWindow {
public:
    // WM_TRAYICON: the shell reports mouse actions over the icon with this message.
    static constexpr UINT TrayMessage = WM_USER + 1;
    // Carries a heap-allocated std::function<void()> in lParam, posted from any thread; the
    // window runs it and frees it (PostCall).
    static constexpr UINT CallMessage = WM_APP + 1;

    Win32AppWindow();
    ~Win32AppWindow();
    Win32AppWindow(const Win32AppWindow&) = delete;
    Win32AppWindow& operator=(const Win32AppWindow&) = delete;

    HWND Handle() const { return m_window; }
    // The title, kept as the window's text: captions of message boxes and error reports.
    void SetTitle(const std::string& title);
    std::string Title() const;

    // A handler for WM_TIMER and WM_COMMAND carrying the returned id.
    UINT_PTR AddHandler(std::function<void()> handler);
    void RemoveHandler(UINT_PTR id);
    // The tray icon's messages (their wParam and lParam), and a restarted shell that lost the icons.
    void SetTrayHandlers(std::function<void(WPARAM, LPARAM)> onMessage, std::function<void()> onShellRestart);
    // The pop-up form tells when it shows and hides; the tray icon listens, so that the shell's
    // tip is never drawn over the pop-up while the pointer rests on the icon.
    void SetOnPopupShowing(std::function<void(bool showing)> onPopupShowing);
    // WM_CLOSE (taskkill, Restart Manager) and WM_ENDSESSION run it; without one, WM_CLOSE
    // ends the message loop. The window itself stays until its object goes.
    void SetOnSystemEnd(std::function<void()> onSystemEnd);
    bool HasOnSystemEnd() const { return static_cast<bool>(m_onSystemEnd); }
    void PopupShowing(bool showing) const;

    // Runs a callback from a window procedure, when one is set. The forms catch what their
    // callbacks throw, so nothing unwinds through the system's frames.
    void Call(const std::function<void()>& callback) const;
    // Queues a callback for this window's thread; safe from any thread.
    void PostCall(std::function<void()> callback) const;
    void ShowErrorReport(const std::string& text) const;

private:
    template <typename Owner>
    friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    UINT m_taskbarCreated = 0;
    UINT_PTR m_nextId = 100;
    std::map<UINT_PTR, std::function<void()>> m_handlers;
    std::function<void(WPARAM, LPARAM)> m_onTrayMessage;
    std::function<void()> m_onShellRestart;
    std::function<void(bool)> m_onPopupShowing;
    std::function<void()> m_onSystemEnd;
};

}  // namespace pelivar
