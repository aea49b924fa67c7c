#pragma once
// Later starts of the program reach the running one through a message-only window named after
// the instance lock: a later start finds it on the user's desktop and sends it a registered
// message, which carries nothing.

#include <windows.h>

#include <functional>
#include <string>

namespace pelivar {

class Win32LaterStarts {
public:
    Win32LaterStarts() = default;
    ~Win32LaterStarts();
    Win32LaterStarts(const Win32LaterStarts&) = delete;
    Win32LaterStarts& operator=(const Win32LaterStarts&) = delete;

    // Creates the window; each later start's message runs onShow. False when it could not be made.
    bool Answer(const std::string& name, std::function<void()> onShow);
    // From a later start: sends the message to the window of that name; true when it answered.
    static bool Ask(const std::string& name);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    std::function<void()> m_onShow;
};

}  // namespace pelivar
