#pragma once
// An accessible object (MSAA's IAccessible) for a window that the system cannot describe by
// itself: a drawn window's parts, or a standard control's name taken from its label. Windows
// answer WM_GETOBJECT with it; screen readers (NVDA, Narrator) read names, roles, values and
// states through it.

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelivar {

// One object: the window itself (the first) or one of its children.
struct AccessibleItem {
    long role = ROLE_SYSTEM_CLIENT;
    std::wstring name;
    std::wstring description;
    std::wstring value;
    long state = 0;
    RECT screen{};  // where it is on the screen
};

// What the object says, read anew at every call (the window's parts change as it is used):
// the window's item first, its children after it; nothing once the window is gone.
using AccessibleItems = std::function<std::vector<AccessibleItem>()>;

// The answer to WM_GETOBJECT for OBJID_CLIENT: an object whose items come from items, the
// child with the keyboard focus from focused (0 for the window itself, -1 for none). With
// standardFirst, the system's own object of the window answers all but the name (a standard
// control keeps its role, value and states, and takes its name from its label).
LRESULT AnswerGetObject(HWND window, WPARAM wParam, AccessibleItems items, std::function<long()> focused,
                        bool standardFirst);

}  // namespace pelivar
