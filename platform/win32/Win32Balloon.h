#pragma once
// The notices as the notification area's balloon (Windows 10 and 11 show it as a toast): sent
// for the program's icon in the later NOTIFYICONDATAW form, which holds a title and a text
// whole, beside the icon's own record. Quiet time (a new user's first hour), Focus Assist and
// policies hide it: the pop-up and the tip hold its facts too.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace pelivar {

class Win32Balloon {
public:
    // The icon the balloon belongs to: its window and id.
    Win32Balloon(HWND window, UINT id);

    // Shows the balloon, in place of the one up; no sound. False when the shell refused it.
    bool Show(const std::string& title, const std::string& text, bool quiet);
    // Takes it back (an empty text), when one is up.
    void Hide();
    bool Up() const { return m_up; }

    // The record last handed to the shell.
    const NOTIFYICONDATAW& BalloonData() const { return m_data; }

private:
    NOTIFYICONDATAW m_data{};
    bool m_up = false;
};

}  // namespace pelivar
