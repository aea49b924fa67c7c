// The tray icon record and the pop-up window as the shell and the window manager see them; the
// History window's drawn window, and work handed back from a worker thread.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32DrawnWindow.h"
#include "platform/win32/Win32Font.h"
#include "platform/win32/Win32LaterStarts.h"
#include "platform/win32/Win32PopupForm.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Toolkit.h"
#include "platform/win32/Win32TrayIcon.h"
#include "platform/win32/Win32WorkerThreads.h"
#include "engine/Engine.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"
#include "ui/Program.h"

namespace pelivar {
namespace {

// The program's icon, kept as PNG images in the resources, loads and draws at the sizes the
// tray and the dialogs ask for.
TEST(Win32Toolkit, ProgramIconDrawsAtTheTrayAndDialogSizes)
{
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, size, size};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
        int drawn = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                drawn += GetPixel(dc, x, y) != RGB(255, 255, 255);
        // The drawing covers a good part of the square, not a pixel or two.
        EXPECT_GT(drawn, size * size / 4);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        DestroyIcon(icon);
    }
}

TEST(Win32TrayIcon, IconDataIsTheFourthVersionsRecordAndKeepsTheTipWhole)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr) << "no display for Wine";
    HICON icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    Win32TrayIcon tray(app, icon);
    const NOTIFYICONDATAW& data = tray.IconData();
    // The whole record: NIM_SETVERSION 4 reads uVersion, which the first, 88-byte form lacks.
    EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_GT(data.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE) - 1);
    EXPECT_EQ(data.uVersion, static_cast<UINT>(NOTIFYICON_VERSION_4));
    EXPECT_EQ(data.hWnd, app.Handle());
    EXPECT_EQ(data.uID, 0u);
    EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP));
    EXPECT_EQ(data.uCallbackMessage, 1025u);
    EXPECT_EQ(data.hIcon, icon);

    struct Case {
        std::string tip;
        std::wstring kept;
    };
    const Case cases[] = {
        {"Pelivar", L"Pelivar"},
        {"Refreshing....", L"Refreshing...."},
        {std::string(63, 'x'), std::wstring(63, L'x')},
        // Romanian whole, where the 8-bit record showed '?' for the letters its code page lacks.
        {"Curs BNR: \xc8\x99i \xc8\x9b", L"Curs BNR: \u0219i \u021b"},
        {std::string(200, 'y'), std::wstring(127, L'y')},
        {std::string(126, 'z') + "\xf0\x9f\x92\xb6", std::wstring(126, L'z')},  // never half a pair
        {"", L""},
    };
    tray.Add("Pelivar");
    for (const Case& c : cases) {
        tray.SetTip(c.tip);
        EXPECT_EQ(std::wstring(data.szTip), c.kept);
        EXPECT_EQ(data.szTip[127], L'\0');
    }
    tray.Remove();
}

// A notice is the icon's balloon in the later record, its title and text whole in UTF-16, no
// sound, quiet time respected; the next replaces it, a withdrawal empties it.
TEST(Win32TrayIcon, ANoticeIsTheIconsBalloon)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32TrayIcon tray(app, LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
    const NOTIFYICONDATAW& data = tray.Balloon().BalloonData();
    tray.ShowNotice({"BNR rates of Mon 4 Jan 2027", "EUR", false});
    EXPECT_FALSE(tray.Balloon().Up());  // no icon yet: nothing to show it on
    tray.Add("Pelivar");
    const std::string body =
        "EUR 5,0960 \xe2\x96\xb2 +0,0012 (+0,02 %)\nUSD 4,3800 \xe2\x96\xbc -0,0070 (-0,16 %)\n"
        "100 HUF 1,2711 = +0,0000 (+0,00 %)\nfor invoices from 5 Jan";
    tray.ShowNotice({"BNR rates of Mon 4 Jan 2027", body, false});
    EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(data.hWnd, app.Handle());
    EXPECT_EQ(data.uID, tray.IconData().uID);
    EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(std::wstring(data.szInfoTitle), L"BNR rates of Mon 4 Jan 2027");
    EXPECT_EQ(std::wstring(data.szInfo), WidenText(body));
    EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_INFO | NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME));
    // Wine's tray took it for the icon it holds.
    EXPECT_TRUE(tray.Balloon().Up());
    // Longer than the record holds: cut, never unterminated.
    tray.ShowNotice({std::string(100, 't'), std::string(300, 'b'), true});
    EXPECT_EQ(std::wstring(data.szInfoTitle), std::wstring(63, L't'));
    EXPECT_EQ(std::wstring(data.szInfo), std::wstring(255, L'b'));
    EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_NONE | NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME));
    tray.WithdrawNotice();
    EXPECT_FALSE(tray.Balloon().Up());
    EXPECT_EQ(std::wstring(data.szInfo), L"");
    tray.Remove();
}

// The shell draws the tip where the pointer rests on the icon, which is where the pop-up shows:
// no tip while it does, the latest one again once it is gone.
TEST(Win32TrayIcon, NoTipWhileThePopUpShows)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32TrayIcon tray(app, nullptr);
    Win32PopupForm popup(app);
    const NOTIFYICONDATAW& data = tray.IconData();
    tray.Add("Pelivar");
    popup.Show();
    EXPECT_EQ(std::wstring(data.szTip), L"");
    tray.SetTip("Refresh error");
    EXPECT_EQ(std::wstring(data.szTip), L"");
    popup.Hide();
    EXPECT_EQ(std::wstring(data.szTip), L"Refresh error");
    popup.Show();
    popup.Hide();
    EXPECT_EQ(std::wstring(data.szTip), L"Refresh error");
    tray.Remove();
}

TEST(Win32TrayIcon, OnlyButtonPressesAreToldApart)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32TrayIcon tray(app, nullptr);
    std::vector<TrayMouse> seen;
    tray.SetOnMouse([&](TrayMouse mouse, std::optional<Point> at) {
        seen.push_back(mouse);
        EXPECT_TRUE(at.has_value());
    });
    for (UINT message :
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_MBUTTONDOWN})
        SendMessageA(app.Handle(), Win32AppWindow::TrayMessage, 0, message);
    const std::vector<TrayMouse> expected = {TrayMouse::LeftButtonDown, TrayMouse::Other, TrayMouse::RightButtonDown,
                                             TrayMouse::Other,          TrayMouse::Other, TrayMouse::Other,
                                             TrayMouse::Other};
    EXPECT_EQ(seen, expected);
}

// The fourth version's keys: Enter or Space on the focused icon (NIN_KEYSELECT) as a left click
// at the icon, the menu key or Shift+F10 (a context-menu message with no right press before it)
// as a right one; the context-menu message that ends a right click opens no second menu.
TEST(Win32TrayIcon, TheKeyboardReachesTheIcon)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32TrayIcon tray(app, nullptr);
    std::vector<std::pair<TrayMouse, Point>> seen;
    tray.SetOnMouse([&](TrayMouse mouse, std::optional<Point> at) {
        ASSERT_TRUE(at.has_value());
        if (mouse != TrayMouse::Other)
            seen.push_back({mouse, *at});
    });
    const WPARAM anchor = MAKEWPARAM(900, 740);
    for (UINT message :
         {static_cast<UINT>(NIN_KEYSELECT), static_cast<UINT>(WM_CONTEXTMENU), static_cast<UINT>(WM_RBUTTONDOWN),
          static_cast<UINT>(WM_RBUTTONUP), static_cast<UINT>(WM_CONTEXTMENU), static_cast<UINT>(NIN_SELECT)})
        SendMessageA(app.Handle(), Win32AppWindow::TrayMessage, anchor, MAKELPARAM(message, 0));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, TrayMouse::LeftButtonDown);
    EXPECT_EQ(seen[0].second.x, 900);
    EXPECT_EQ(seen[0].second.y, 740);
    EXPECT_EQ(seen[1].first, TrayMouse::RightButtonDown);
    EXPECT_EQ(seen[1].second.x, 900);
    EXPECT_EQ(seen[2].first, TrayMouse::RightButtonDown);  // the right press; its menu message adds none
}

// PELIVAR_EXPECT_DPI names the DPI the test run set (Wine's LogPixels); 96 without it.
TEST(Win32Toolkit, ScreenAtGivesTheMonitorsWorkAreaAndDpi)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    const ScreenArea screen = toolkit->ScreenAt({10, 10});
    EXPECT_EQ(screen.bounds.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(screen.bounds.height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(screen.workArea.left, screen.bounds.left);
    EXPECT_LE(screen.workArea.left + screen.workArea.width, screen.bounds.left + screen.bounds.width);
    EXPECT_GT(screen.workArea.height, 0);
    const char* expected = std::getenv("PELIVAR_EXPECT_DPI");
    EXPECT_EQ(screen.dpi, expected ? std::atoi(expected) : 96);
    // Far off every monitor: the nearest one.
    const ScreenArea nearest = toolkit->ScreenAt({-100000, 10});
    EXPECT_EQ(nearest.bounds.left, screen.bounds.left);
    EXPECT_EQ(nearest.bounds.width, screen.bounds.width);
}

TEST(Win32PopupForm, TopMostToolWindowOwnedByTheHiddenApplicationWindow)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32PopupForm form(app);
    const LONG style = GetWindowLongA(form.Handle(), GWL_STYLE);
    const LONG extended = GetWindowLongA(form.Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(extended & WS_EX_TOPMOST);
    EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(extended & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), app.Handle());
    EXPECT_FALSE(IsWindowVisible(app.Handle()));

    // Placed as given, also partly off the screen; shown without taking the focus.
    form.SetInnerBorder(2);
    for (const Rect& bounds : {Rect{425, 545, 150, 145}, Rect{-40, 10, 151, 60}}) {
        form.SetBounds(bounds);
        form.Show();
        EXPECT_TRUE(form.Visible());
        RECT window{};
        GetWindowRect(form.Handle(), &window);
        EXPECT_EQ(window.left, bounds.left);
        EXPECT_EQ(window.top, bounds.top);
        EXPECT_EQ(window.right - window.left, bounds.width);
        EXPECT_EQ(window.bottom - window.top, bounds.height);
        EXPECT_NE(GetForegroundWindow(), form.Handle());
        form.Hide();
        EXPECT_FALSE(form.Visible());
    }
}

TEST(Win32Label, NaturalSizeIsTheWidestLineTimesAllLines)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32PopupForm form(app);
    std::unique_ptr<Label> label = form.CreateLabel("label");
    label->SetFont({"MS Sans Serif", 11, true, false});
    label->SetCaption("A");
    const Size one = label->NaturalSize();
    ASSERT_GT(one.height, 0);
    struct Case {
        const char* caption;
        int lines;
        const char* widest;
    };
    const Case cases[] = {
        {"Exchange rates (RON):\r\n   1 EUR= 4.9771\r\n\r\nDate: 2026-12-15\r\n", 4, "Exchange rates (RON):"},
        {"Exchange rates (RON):\r\nNu sunt date disponibile\r\nDate: \r\n", 3, "Nu sunt date disponibile"},
        {"one\nthree", 2, "three"},
        {"single", 1, "single"},
        {"trailing\r\n", 1, "trailing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        label->SetCaption(c.widest);
        const int width = label->NaturalSize().width;
        label->SetCaption(c.caption);
        const Size size = label->NaturalSize();
        EXPECT_EQ(size.height, c.lines * one.height);
        EXPECT_EQ(size.width, width);
    }
    // Bold is wider than regular: the font reaches the measurement.
    label->SetCaption("Exchange rates (RON):");
    const int bold = label->NaturalSize().width;
    label->SetFont({"MS Sans Serif", 11, false, false});
    EXPECT_LT(label->NaturalSize().width, bold);
}

TEST(Win32Label, TheFrontEndsEllipsisIsDrawnAsTheSystemsOwn)
{
    const std::string fetching = "Fetching the rates from curs.bnr.ro\xe2\x80\xa6";
    const std::string marks = SystemCodePageMarks(fetching);
    std::wstring shown(marks.size(), L'\0');
    shown.resize(MultiByteToWideChar(CP_ACP, 0, marks.data(), static_cast<int>(marks.size()), shown.data(),
                                     static_cast<int>(shown.size())));
    EXPECT_TRUE(shown == L"Fetching the rates from curs.bnr.ro\u2026" ||
                shown == L"Fetching the rates from curs.bnr.ro...")
        << NarrowText(shown);
    EXPECT_EQ(SystemCodePageMarks("   1 EUR= 5.0960"), "   1 EUR= 5.0960");

    // The label measures what it draws: the system's one mark, not three bytes of UTF-8 drawn
    // as three characters of the code page.
    Win32AppWindow app;
    Win32PopupForm form(app);
    std::unique_ptr<Label> label = form.CreateLabel("label");
    label->SetCaption(fetching);
    const int width = label->NaturalSize().width;
    label->SetCaption("Fetching the rates from curs.bnr.ro\xc3\xa2\xe2\x82\xac\xc2\xa6");
    EXPECT_LT(width, label->NaturalSize().width);
}

TEST(Win32Text, TheProgramsTextIsUtf8AndEveryCharacterComesBack)
{
    struct Case {
        const char* utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"C:\\users\\\xc8\x98tefan", L"C:\\users\\\u0218tefan"},                    // S with comma below
        {"Ionu\xc8\x9b", L"Ionu\u021b"},                                            // t with comma below
        {"\xc5\x9etefan", L"\u015etefan"},                                          // S with cedilla
        {"\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x92\xb6", L"\u6771\u4eac \U0001F4B6"},  // CJK, a pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidenText(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(NarrowText(c.wide), c.utf8);
        EXPECT_TRUE(ValidUtf16(c.wide));
    }
    // A lone surrogate has no UTF-8 form: such a name is refused, never made into another one.
    const std::wstring lone = L"Ionu\xd800";
    EXPECT_EQ(NarrowText(lone), "");
    EXPECT_FALSE(ValidUtf16(lone));
    // A character the code page lacks becomes '?', never a look-alike letter.
    const UINT page = GetACP();
    if (page == 1252) {
        EXPECT_EQ(SystemCodePageMarks("\xc8\x98tefan \xc3\xa9"), "?tefan \xe9");
    } else if (page == 1250) {
        EXPECT_EQ(SystemCodePageMarks("\xc8\x98tefan \xc5\x9e"), "?tefan \xaa");
    }
}

TEST(Win32DrawnWindow, AnOrdinaryWindowThatPaintsItsWholeClientArea)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    Win32DrawnWindow window(app);
    const LONG style = GetWindowLongA(window.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_EQ(GetWindow(window.Handle(), GW_OWNER), nullptr);  // a task-bar button of its own

    window.SetTitle("Pelivar - History");
    window.SetClientSize({500, 300});
    RECT client{};
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 300);
    const Font font{"Arial", 13, false, false};
    const Size one = window.TextSize("4.9750", font);
    const Size two = window.TextSize("4.9750 4.9750", font);
    EXPECT_GT(one.width, 0);
    EXPECT_GT(two.width, one.width);
    EXPECT_GE(one.height, 13);
    // Measured as characters: a user name's letters each count once, whatever the code page.
    {
        HDC dc = GetDC(window.Handle());
        const GdiFont gdiFont = CreateGdiFont(font);
        HGDIOBJ old = SelectObject(dc, gdiFont.Get());
        SIZE wide{};
        GetTextExtentPoint32W(dc, L"\u0218tefan Ionu\u021b", 12, &wide);
        SelectObject(dc, old);
        ReleaseDC(window.Handle(), dc);
        EXPECT_EQ(window.TextSize("\xC8\x98tefan Ionu\xC8\x9B", font).width, wide.cx);
    }

    Size painted;
    window.SetOnPaint([&](Canvas& canvas, Size size) {
        painted = size;
        canvas.FillRect({0, 0, size.width, size.height}, {255, 255, 255});
        canvas.DrawPolyline({{10, 10}, {200, 100}}, {0, 90, 170}, 2);
        canvas.DrawText("EUR", {10, 120}, font, {0, 0, 0});
    });
    window.Show();
    EXPECT_TRUE(window.Visible());
    RedrawWindow(window.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(painted.width, 500);
    EXPECT_EQ(painted.height, 300);
    // The wheel in notches, also from a wheel that sends parts of one.
    std::vector<int> wheeled;
    window.SetOnWheel([&](int steps) { wheeled.push_back(steps); });
    SendMessageA(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    SendMessageA(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
    SendMessageA(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
    EXPECT_EQ(wheeled, (std::vector<int>{-2, 1}));
    // Closing hides it; it stays for the next opening.
    SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.Visible());
    EXPECT_TRUE(IsWindow(window.Handle()));
}

// A window larger than the work area opens inside it, whole; one that grows while shown stays
// inside it.
TEST(Win32DrawnWindow, StaysInsideTheWorkArea)
{
    Win32AppWindow app;
    ASSERT_NE(app.Handle(), nullptr);
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor));
    for (const bool growsWhileShown : {false, true}) {
        SCOPED_TRACE(growsWhileShown ? "grows while shown" : "large from the start");
        Win32DrawnWindow window(app);
        window.SetClientSize(growsWhileShown ? Size{300, 200} : Size{5000, 5000});
        window.Show();
        if (growsWhileShown)
            window.SetClientSize({5000, 5000});
        RECT bounds{};
        GetWindowRect(window.Handle(), &bounds);
        EXPECT_GE(bounds.left, monitor.rcWork.left);
        EXPECT_GE(bounds.top, monitor.rcWork.top);
        EXPECT_LE(bounds.right, monitor.rcWork.right);
        EXPECT_LE(bounds.bottom, monitor.rcWork.bottom);
        SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
    }
}

TEST(Win32Toolkit, BackgroundWorkEndsOnTheInterfaceThread)
{
    Win32Toolkit toolkit;
    std::thread::id worker;
    std::thread::id doneOn;
    toolkit.RunInBackground([&] { worker = std::this_thread::get_id(); },
                            [&] {
                                doneOn = std::this_thread::get_id();
                                toolkit.Terminate();
                            });
    toolkit.Run();
    EXPECT_NE(worker, std::thread::id());
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(doneOn, std::this_thread::get_id());
}

// Exit ends the program within a second: the workers' fetches are cancelled by then, and work
// that is busy all the same is not waited for. Its done is dropped, never posted to an owner
// that is gone.
TEST(Win32Toolkit, EndingDoesNotWaitForBusyWork)
{
    struct Events {
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE jobGone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ~Events()
        {
            CloseHandle(release);
            CloseHandle(jobGone);
        }
    } events;
    // Sets jobGone when the last copy of the job's done is destroyed (made in place: a
    // temporary copied into the shared pointer would set it at once).
    struct Sentinel {
        explicit Sentinel(HANDLE event) : gone(event) {}
        Sentinel(const Sentinel&) = delete;
        Sentinel& operator=(const Sentinel&) = delete;
        ~Sentinel() { SetEvent(gone); }
        HANDLE gone;
    };
    auto posted = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> released{false};
    {
        Win32WorkerThreads workers([posted](std::function<void()>) { ++*posted; });
        auto sentinel = std::make_shared<Sentinel>(events.jobGone);
        workers.Start(
            [&] {
                WaitForSingleObject(events.release, 60000);
                released = true;
            },
            [sentinel] {});
    }
    // The owner is gone while the work still waits.
    EXPECT_FALSE(released);
    SetEvent(events.release);
    ASSERT_EQ(WaitForSingleObject(events.jobGone, 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(released);
    EXPECT_EQ(*posted, 0);
}

// A later start reaches the running program of its own program folder, and no other; the
// running one shows itself from its message loop, after answering.
TEST(Win32LaterStarts, ALaterStartOfTheSameFolderReachesTheRunningProgram)
{
    Win32Toolkit toolkit;
    int shows = 0;
    ASSERT_TRUE(toolkit.AnswerLaterStarts("pelivar-0123456789abcdef", [&] {
        ++shows;
        toolkit.Terminate();
    }));
    std::atomic<int> same{-1};
    std::atomic<int> other{-1};
    const DWORD interfaceThread = GetCurrentThreadId();
    std::thread later([&] {
        other = Win32LaterStarts::Ask("pelivar-fedcba9876543210") ? 1 : 0;
        same = Win32LaterStarts::Ask("pelivar-0123456789abcdef") ? 1 : 0;
        if (same != 1)
            PostThreadMessageA(interfaceThread, WM_QUIT, 0, 0);  // no show would end the loop
    });
    toolkit.Run();
    later.join();
    EXPECT_EQ(same, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(shows, 1);
}

// taskkill without /F and Restart Manager send WM_CLOSE to the program's windows; the session's
// end sends WM_QUERYENDSESSION and WM_ENDSESSION and may end the process as soon as the latter
// returns. Each ends the program as Exit does: the settings are saved (at the session's end
// before WM_ENDSESSION returns), the icon goes and the message loop ends.
TEST(Win32Toolkit, CloseAndTheSessionsEndEndTheProgramAsExitDoes)
{
    struct Case {
        const char* what;
        bool sessionEnds;
    };
    for (const Case& c : {Case{"WM_CLOSE", false}, Case{"the session's end", true}}) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        test::FakePlatform fake(folder.Path(), test::Day(2026, 12, 15) + 0.5);
        const std::string settings = RatesEngine(fake.platform).SettingsPath();
        Win32Toolkit toolkit;
        std::atomic<bool> ended{false};
        std::atomic<bool> savedBeforeReturn{false};
        std::atomic<bool> iconThere{false};
        std::atomic<bool> iconGone{false};
        std::atomic<LRESULT> mayEnd{-1};
        const DWORD interfaceThread = GetCurrentThreadId();
        HWND app = nullptr;
        std::thread system([&] {
            for (int i = 0; i < 500 && !app; ++i, Sleep(10))
                app = FindWindowA("PelivarApplication", nullptr);
            NOTIFYICONDATAA icon{};
            icon.cbSize = sizeof icon;
            icon.hWnd = app;
            icon.uID = 0;
            for (int i = 0; i < 500 && !iconThere; ++i, Sleep(10))
                iconThere = app && Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
            if (c.sessionEnds) {
                mayEnd = SendMessageA(app, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
                SendMessageA(app, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
                savedBeforeReturn = GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES;
            } else {
                PostMessageA(app, WM_CLOSE, 0, 0);
            }
            for (int i = 0; i < 1000 && !ended; ++i)
                Sleep(10);
            iconGone = Shell_NotifyIconA(NIM_MODIFY, &icon) == FALSE;
            if (!ended)
                PostThreadMessageA(interfaceThread, WM_QUIT, 1, 0);  // the loop ran on: end the test
        });
        const int code = RunProgram(toolkit, fake.platform);
        ended = true;
        system.join();
        EXPECT_EQ(code, 0) << "the message loop did not end";
        EXPECT_TRUE(iconThere);
        EXPECT_TRUE(iconGone);
        if (c.sessionEnds) {
            EXPECT_NE(mayEnd, 0) << "the program refused the session's end";
            EXPECT_TRUE(savedBeforeReturn);
        }
        EXPECT_NE(test::ReadBytes(settings).find("currency="), std::string::npos);
        EXPECT_TRUE(IsWindow(app)) << "the hidden window is destroyed only with its object";
    }
}

}  // namespace
}  // namespace pelivar
