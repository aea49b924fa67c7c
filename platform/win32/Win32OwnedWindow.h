#pragma once
// The window procedure of a window that a C++ object owns.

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
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (owner && owner->Handle() == window && owner->Dispatch(message, wParam, lParam))
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace pelivar
