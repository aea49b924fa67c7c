#include "platform/win32/Win32AppWindow.h"

#include <memory>

#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowText.h"

namespace pelivar {

namespace {

const wchar_t* const ClassName = L"PelivarApplication";

}  // namespace

Win32AppWindow::Win32AppWindow()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterOwnedWindowClass<Win32AppWindow>(ClassName);
    // A zero-size tool window that is never shown: no task-bar button.
    m_window =
        CreateWindowExW(WS_EX_TOOLWINDOW, ClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    // Sent by a (re)started shell; icons added before it are gone and must be added again.
    m_taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
}

Win32AppWindow::~Win32AppWindow()
{
    if (m_window)
        DestroyWindow(m_window);
}

void Win32AppWindow::SetTitle(const std::string& title)
{
    SetWindowTextW(m_window, WidenText(title).c_str());
}

std::string Win32AppWindow::Title() const
{
    return WindowText(m_window);
}

UINT_PTR Win32AppWindow::AddHandler(std::function<void()> handler)
{
    // Menu commands carry 16-bit ids; wrap around well before that.
    if (m_nextId > 0xF000)
        m_nextId = 100;
    while (m_handlers.contains(m_nextId))
        ++m_nextId;
    UINT_PTR id = m_nextId++;
    m_handlers[id] = std::move(handler);
    return id;
}

void Win32AppWindow::RemoveHandler(UINT_PTR id)
{
    m_handlers.erase(id);
}

void Win32AppWindow::SetTrayHandlers(std::function<void(WPARAM, LPARAM)> onMessage,
                                     std::function<void()> onShellRestart)
{
    m_onTrayMessage = std::move(onMessage);
    m_onShellRestart = std::move(onShellRestart);
}

void Win32AppWindow::SetOnPopupShowing(std::function<void(bool showing)> onPopupShowing)
{
    m_onPopupShowing = std::move(onPopupShowing);
}

void Win32AppWindow::SetOnSystemEnd(std::function<void()> onSystemEnd)
{
    m_onSystemEnd = std::move(onSystemEnd);
}

void Win32AppWindow::PopupShowing(bool showing) const
{
    if (m_onPopupShowing)
        m_onPopupShowing(showing);
}

// A member though it uses none: every callback from the system passes through this one door.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void Win32AppWindow::Call(const std::function<void()>& callback) const
{
    if (callback)
        callback();
}

void Win32AppWindow::PostCall(std::function<void()> callback) const
{
    auto* posted = new std::function<void()>(std::move(callback));
    if (!PostMessageW(m_window, CallMessage, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

void Win32AppWindow::ShowErrorReport(const std::string& text) const
{
    MessageBoxW(m_window, WidenText(text).c_str(), WidenText(Title()).c_str(), MB_OK | MB_ICONERROR);
}

bool Win32AppWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TrayMessage) {
        // A copy: the handler may replace the handlers while it runs.
        std::function<void(WPARAM, LPARAM)> handler = m_onTrayMessage;
        if (handler)
            Call([&] { handler(wParam, lParam); });
        return true;
    }
    if (message == CallMessage) {
        std::unique_ptr<std::function<void()>> posted(reinterpret_cast<std::function<void()>*>(lParam));
        Call(*posted);
        return true;
    }
    if (message == m_taskbarCreated && m_taskbarCreated != 0) {
        std::function<void()> handler = m_onShellRestart;
        Call(handler);
        return true;
    }
    // The default would destroy the window and leave the loop, the icon's record and the
    // instance lock behind: a program nobody sees that refuses every new start.
    if (message == WM_CLOSE || (message == WM_ENDSESSION && wParam)) {
        std::function<void()> handler = m_onSystemEnd;
        if (handler)
            Call(handler);
        else
            PostQuitMessage(0);
        return true;
    }
    if (message == WM_TIMER || (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0)) {
        UINT_PTR id = message == WM_TIMER ? wParam : LOWORD(wParam);
        auto found = m_handlers.find(id);
        if (found == m_handlers.end())
            return false;
        std::function<void()> handler = found->second;
        Call(handler);
        return true;
    }
    return false;
}

}  // namespace pelivar
