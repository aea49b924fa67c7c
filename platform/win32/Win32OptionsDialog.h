#pragma once
#include <windows.h>

#include <memory>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32DialogLayout.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The options dialog from the IDD_OPTIONS resource: an edit box and a time picker
// (DTS_TIMEFORMAT, the user's long time format), shown modally.
class Win32OptionsDialog {
public:
    Win32OptionsDialog(Win32AppWindow& app, const OptionsDialogArgs& args) : m_app(app), m_args(args) {}
    OptionsDialogResult ShowModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise(HWND dialog);
    void Accept(HWND dialog);

    Win32AppWindow& m_app;
    const OptionsDialogArgs& m_args;
    // Holds the dialog's font while the dialog is open.
    std::unique_ptr<Win32DialogLayout> m_layout;
    OptionsDialogResult m_result;
};

}  // namespace pelivar
