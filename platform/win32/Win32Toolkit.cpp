/*
 * Puts the toolkit interface on plain Win32 calls, with one application window, m_app, behind the
 * timers, the tray icon, the dialogs, the clipboard and the calls posted from worker threads.
 * MakeToolkit registers the common controls and builds the object; Run then pumps this thread's
 * messages until Terminate ends it. The Create functions hand m_app to the new objects, which the
 * caller owns.
 */
#include "platform/win32/Win32Toolkit.h"

#include <algorithm>
#include <vector>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include "platform/win32/Win32ControlMeasure.h"
#include "platform/win32/Win32DrawnWindow.h"
#include "platform/win32/Win32FormWindow.h"
#include "platform/win32/Win32PopupForm.h"
#include "platform/win32/Win32PopupMenu.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Timer.h"
#include "platform/win32/Win32TrayIcon.h"

namespace pelivar {

Win32Toolkit::Win32Toolkit()
    : m_icon(LoadIconA(GetModuleHandleA(nullptr), "MAINICON")),
      m_workers([this](std::function<void()> done) { m_app.PostCall(std::move(done)); })
{
    // Without a MAINICON resource the system's stock icon serves. LoadIcon gives shared icons, so
    // m_icon is not destroyed here.
    if (!m_icon)
        m_icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

Win32Toolkit::~Win32Toolkit() = default;

void Win32Toolkit::HideApplicationWindow()
{
    // Hidden and a tool window: the program never gets a task-bar button.
    HWND window = m_app.Handle();
    // Hidden before the style changes, as the task bar looks at the style when a window is shown.
    ShowWindow(window, SW_HIDE);
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

int Win32Toolkit::Run()
{
    MSG message{};
    BOOL got;
    // The Unicode calls: the 8-bit ones hand a Unicode control's characters over in the code
    // page, a character it lacks as "?".
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        // -1 is an error, yet not 0: without this test the loop would dispatch a message that was
        // never filled in.
        if (got == -1)
            return 1;
        // A key the form window has used goes no further, or it would be handled a second time.
        if (Win32FormWindow::TakeDialogKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Win32Toolkit::Terminate()
{
    // Reaches only the calling thread's queue, so it must be called on the thread that is in Run.
    // Messages already posted are still handled before WM_QUIT comes out.
    PostQuitMessage(0);
}

void Win32Toolkit::SetOnSystemEnd(std::function<void()> onSystemEnd)
{
    // Asked before the handler is replaced: only the step from no handler to one registers the
    // restart. Replacing or clearing a handler returns early.
    const bool first = !m_app.HasOnSystemEnd();
    m_app.SetOnSystemEnd(std::move(onSystemEnd));
    if (!first || !m_app.HasOnSystemEnd())
        return;
    // Restart Manager starts again what it closed for an update (Vista and later; loaded by
    // name, older systems and their import libraries lack it). Not after a crash or a hang.
    using RegisterApplicationRestartFunction = HRESULT(WINAPI*)(PCWSTR, DWORD);
    constexpr DWORD NoCrash = 1;  // RESTART_NO_CRASH
    constexpr DWORD NoHang = 2;   // RESTART_NO_HANG
    if (HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
        const auto registerRestart = reinterpret_cast<RegisterApplicationRestartFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "RegisterApplicationRestart")));
        if (registerRestart)
            registerRestart(nullptr, NoCrash | NoHang);
    }
}

Point Win32Toolkit::CursorPos() const
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return {cursor.x, cursor.y};
}

namespace {

// The monitor's own DPI where Windows has one per monitor (8.1 and later, shcore.dll), else
// the system's.
int MonitorDpi(HMONITOR monitor)
{
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // Looked up once, at the first call, and a null result is remembered too. The library stays
    // loaded because the pointer into it is kept.
    static const auto getDpiForMonitor = [] {
        HMODULE shcore = LoadLibraryA("shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0;
    UINT y = 0;
    constexpr int EffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (getDpiForMonitor && getDpiForMonitor(monitor, EffectiveDpi, &x, &y) == S_OK && y > 0)
        return static_cast<int>(y);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

ScreenArea Win32Toolkit::ScreenAt(Point at) const
{
    // A point outside every monitor gets the nearest one.
    HMONITOR monitor = MonitorFromPoint(POINT{at.x, at.y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info))
        return {};
    // From edges to position and size: a monitor left of the main one, with edges -1920 and 0,
    // becomes x = -1920, width 1920.
    const auto toRect = [](const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; };
    return {toRect(info.rcMonitor), toRect(info.rcWork), MonitorDpi(monitor)};
}

Size Win32Toolkit::MeasureControl(DialogControl control, const std::string& text, const Font* font) const
{
    return MeasureDialogControl(control, text, font);
}

void Win32Toolkit::OpenAddress(const std::string& address)
{
    ShellExecuteW(m_app.Handle(), L"open", WidenText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::unique_ptr<PopupForm> Win32Toolkit::CreatePopupForm()
{
    return std::make_unique<Win32PopupForm>(m_app);
}

std::unique_ptr<Timer> Win32Toolkit::CreateTimer(const std::string& /*role*/)
{
    return std::make_unique<Win32Timer>(m_app);
}

std::unique_ptr<TrayIcon> Win32Toolkit::CreateTrayIcon()
{
    // One at a time: the icon's constructor sets the tray handlers on m_app, its destructor clears
    // them, and its shell ID is always 0.
    return std::make_unique<Win32TrayIcon>(m_app, m_icon);
}

std::unique_ptr<PopupMenu> Win32Toolkit::CreatePopupMenu()
{
    return std::make_unique<Win32PopupMenu>(m_app);
}

std::unique_ptr<DrawnWindow> Win32Toolkit::CreateDrawnWindow()
{
    return std::make_unique<Win32DrawnWindow>(m_app);
}

std::unique_ptr<FormWindow> Win32Toolkit::CreateFormWindow()
{
    return std::make_unique<Win32FormWindow>(m_app);
}

void Win32Toolkit::CopyText(const std::string& text)
{
    // Counts UTF-16 units with the closing null: "abc" gives 4, so 8 bytes below, and empty text
    // gives 1. Measured before the clipboard is opened, so a failed conversion leaves the old
    // contents alone.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0 || !OpenClipboard(m_app.Handle()))
        return;
    // Also makes the application window the clipboard's owner, which SetClipboardData needs.
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length) * sizeof(wchar_t));
    if (memory) {
        auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide, length);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it has taken it.
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

// When no thread can be started, work runs on the calling thread before this returns; done is
// posted in both cases.
void Win32Toolkit::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    m_workers.Start(std::move(work), std::move(done));
}

void Win32Toolkit::ShowMessage(const std::string& text, MessageKind kind)
{
    MessageBoxW(m_app.Handle(), WidenText(text).c_str(), WidenText(m_app.Title()).c_str(),
                MB_OK | (kind == MessageKind::Error ? MB_ICONERROR : 0u));
}

std::optional<std::string> Win32Toolkit::AskSaveFile(const SaveFileRequest& request)
{
    // "CSV files (*.csv)\0*.csv\0\0": the filter's pairs, each part ended by a null.
    const std::wstring extension = WidenText(request.extension);
    std::wstring filter = WidenText(request.kindName) + L" (*." + extension + L")";
    filter += L'\0';
    filter += L"*." + extension;
    filter += L'\0';
    // Zeroed, so the name is closed whatever its length; 32768 units hold the longest path Windows
    // takes.
    std::vector<wchar_t> path(32768, L'\0');
    // The name offered, cut to the buffer with room for its end.
    const std::wstring suggested = WidenText(request.suggestedName).substr(0, path.size() - 1);
    std::copy(suggested.begin(), suggested.end(), path.begin());
    const std::wstring title = WidenText(request.title);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_app.Handle();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    // The working folder stays the program's; the user is asked before a file is replaced.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt;
    return NarrowText(path.data());
}

std::unique_ptr<Toolkit> MakeToolkit(int&, char**)
{
    // Must come before any window of these classes is made; the bar classes include the tooltips
    // that SetToolTip creates.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return std::make_unique<Win32Toolkit>();
}

}  // namespace pelivar
