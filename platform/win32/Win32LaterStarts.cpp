#include "platform/win32/Win32LaterStarts.h"

namespace pelivar {

namespace {

const char* const ClassName = "PelivarLaterStarts";
// What the running program answers, so that a window of the same name that is not ours is told apart.
constexpr LRESULT Answered = 0x5E1;
constexpr UINT AskTimeout = 3000;     // ms: a running program answers from its message loop
constexpr DWORD StartingTime = 2000;  // ms a program starting at the same moment may take to answer

UINT ShowMessage()
{
    static const UINT message = RegisterWindowMessageA("Pelivar.ShowYourself");
    return message;
}

}  // namespace

Win32LaterStarts::~Win32LaterStarts()
{
    if (m_window)
        DestroyWindow(m_window);
}

bool Win32LaterStarts::Answer(const std::string& name, std::function<void()> onShow)
{
    m_onShow = std::move(onShow);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ClassName;
    RegisterClassA(&windowClass);
    m_window = CreateWindowExA(0, ClassName, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!m_window)
        return false;
    SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

bool Win32LaterStarts::Ask(const std::string& name)
{
    // A program that holds the lock but has not made its window yet is still starting.
    HWND running = nullptr;
    for (DWORD waited = 0; !running && waited <= StartingTime; waited += 100) {
        running = FindWindowExA(HWND_MESSAGE, nullptr, ClassName, name.c_str());
        if (!running)
            Sleep(100);
    }
    if (!running)
        return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(running, ShowMessage(), 0, 0, SMTO_ABORTIFHUNG, AskTimeout, &result) != 0 &&
           static_cast<LRESULT>(result) == Answered;
}

LRESULT CALLBACK Win32LaterStarts::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Win32LaterStarts*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_APP && self && self->m_onShow) {
        self->m_onShow();
        return 0;
    }
    if (message == 0 || message != ShowMessage())
        return DefWindowProcA(window, message, wParam, lParam);
    // Shown after the answer: the later start is not kept waiting while a window opens. The
    // message carries nothing, and user interface privilege isolation keeps other rights out.
    if (self)
        PostMessageA(window, WM_APP, 0, 0);
    return Answered;
}

}  // namespace pelivar
