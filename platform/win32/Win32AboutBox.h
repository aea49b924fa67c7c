#pragma once
#include <windows.h>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32DialogLayout.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The about box from the IDD_ABOUT resource, shown modally; its link label opens the
// maker's page and the box stays open.
class Win32AboutBox {
public:
    Win32AboutBox(Win32AppWindow& app, const AboutBoxArgs& args) : m_app(app), m_args(args) {}
    void ShowModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise(HWND dialog);

    Win32AppWindow& m_app;
    const AboutBoxArgs& m_args;
    std::unique_ptr<Win32DialogLayout> m_layout;
};

}  // namespace pelivar
