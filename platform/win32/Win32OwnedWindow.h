#pragma once
// The window procedure, and the window class, of a window that a C++ object owns.

#include <windows.h>

namespace pelivar {

// The owner comes as CreateWindowEx's last argument and is kept in the window's user data.
// Owner::Dispatch(message, wParam, lParam) says whether it handled a message; the messages
// before CreateWindowEx returns, while the owner has no handle yet, go to the default
// procedure. Register it as OwnedWindowProc<Owner> and befriend it to keep Dispatch private.
template <typename Owner>
LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner && owner->Handle() == window && owner->Dispatch(message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the class of Owner's windows, with the program's icon and the given cursor (none:
// the class leaves the cursor to the window). Registering a class twice changes nothing.
// Unicode windows: an ANSI window holds its title in the code page, which lacks most letters.
template <typename Owner>
void RegisterOwnedWindowClass(const wchar_t* className, HCURSOR cursor = nullptr)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = OwnedWindowProc<Owner>;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, L"MAINICON");
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

}  // namespace pelivar
