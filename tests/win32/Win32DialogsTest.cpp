// The options dialog and the about box as form windows of the Win32 back end: their layout and
// their answers, Enter, Esc and the close box. A timer running inside the window's modal loop
// plays the user.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "platform/win32/Win32Text.h"
#include "ui/AboutBox.h"
#include "ui/AboutTexts.h"
#include "ui/ModalResult.h"
#include "ui/OptionsDialog.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

// What the timer does once the dialog is up; it runs once.
std::function<void(HWND)> g_user;

BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (IsWindowVisible(window) && std::string(className) == "PelivarFormWindow") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// A timer procedure that the dialog's modal loop dispatches, so it runs on the thread that opened
// the dialog. As long as no dialog is visible it returns with the timer still set and looks again
// at the next tick.
void CALLBACK PlayUser(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !g_user)
        return;
    // The timer goes before the user plays: ExpectReadable pumps messages, and a tick that came
    // out there would enter this function again.
    KillTimer(nullptr, timer);
    // Moved to a local and cleared first, so g_user is already empty while the user runs. A
    // moved-from std::function has no specified content, hence the explicit nullptr.
    auto user = std::move(g_user);
    g_user = nullptr;
    user(dialog);
}

// Runs user on the dialog that show opens.
template <typename Show>
void WithUser(std::function<void(HWND)> user, Show show)
{
    // Order matters: g_user must be set before the timer can tick, and show blocks until the
    // dialog closes. So user has to close the dialog as its last act, or show does not return.
    g_user = std::move(user);
    SetTimer(nullptr, 0, 50, PlayUser);
    show();
    // If show came back without a dialog, user is still here and refers to the caller's locals;
    // clearing it keeps a later tick from running it. Callers notice that case by a flag that user
    // sets.
    g_user = nullptr;
}

// A window's text in UTF-8, as the forms wrote it: Romanian letters are no code page's.
std::string WindowText(HWND window)
{
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return NarrowText(buffer);
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The dialog's child of this class (and text, when given); nullptr when there is none.
HWND Child(HWND dialog, const std::string& kind, const char* text = nullptr)
{
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (ClassOf(control) == kind && (!text || WindowText(control) == text))
            return control;
    }
    return nullptr;
}

bool IsFrame(HWND control)
{
    // The static control's type is a number in the low style bits, not a flag, so it is masked out
    // and compared whole.
    return (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDFRAME;
}

HWND Frame(HWND dialog)
{
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (ClassOf(control) == "Static" && IsFrame(control))
            return control;
    }
    return nullptr;
}

Rect ClientBounds(HWND dialog, HWND control)
{
    RECT window{};
    GetWindowRect(control, &window);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&window), 2);
    return {window.left, window.top, window.right - window.left, window.bottom - window.top};
}

// The written bounds are the least: the control sits there or further right and down, as large
// or larger.
void ExpectAtLeast(const Rect& actual, const Rect& written, const char* name)
{
    EXPECT_GE(actual.left, written.left) << name;
    EXPECT_GE(actual.top, written.top) << name;
    EXPECT_GE(actual.width, written.width) << name;
    EXPECT_GE(actual.height, written.height) << name;
}

// A label at least as big as written, and as its text needs.
void ExpectLabel(HWND dialog, HWND label, const Rect& written, const std::string& text)
{
    ASSERT_NE(label, nullptr) << text;
    const Rect actual = ClientBounds(dialog, label);
    ExpectAtLeast(actual, written, text.c_str());
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    const std::wstring wide = WidenText(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    EXPECT_GE(actual.width, extent.cx) << text << ": cut";
    EXPECT_EQ(WindowText(label), text);
}

// Each test gets a toolkit of its own, made in SetUp from an argument list shaped as main receives
// it: a writable name, then a null pointer.
class Win32Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        int argc = 1;
        char name[] = "win32_tests";
        char* argv[] = {name, nullptr};
        toolkit = MakeToolkit(argc, argv);
        toolkit->SetTitle("Pelivar");
    }
    std::unique_ptr<Toolkit> toolkit;
};

TEST_F(Win32Dialogs, OptionsDialogHasItsLayoutAndReturnsWhatWasTyped)
{
    OptionsDialog options(*toolkit);
    options.currencies = "EUR,USD";
    options.SetTime(EncodeTime(13, 30, 2));
    bool seen = false;
    WithUser(
        [&](HWND dialog) {
            seen = true;
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_GE(client.right, 297);
            EXPECT_GE(client.bottom, 156);
            EXPECT_EQ(WindowText(dialog), "Options");
            // A dialog: no task-bar button, no minimise box.
            EXPECT_FALSE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);
            EXPECT_FALSE(GetWindowLongA(dialog, GWL_STYLE) & WS_MINIMIZEBOX);
            ASSERT_NE(Frame(dialog), nullptr);
            ExpectAtLeast(ClientBounds(dialog, Frame(dialog)), {8, 8, 281, 97}, "bevel");
            ExpectLabel(dialog, Child(dialog, "Static", "Currencies:"), {24, 22, 53, 13}, "Currencies:");
            ExpectLabel(dialog, Child(dialog, "Static", "Refresh schedule (daily):"), {24, 56, 116, 13},
                        "Refresh schedule (daily):");
            HWND edit = Child(dialog, "Edit");
            HWND time = Child(dialog, DATETIMEPICK_CLASSA);
            HWND ok = Child(dialog, "Button", "OK");
            HWND cancel = Child(dialog, "Button", "Cancel");
            ASSERT_TRUE(edit && time && ok && cancel);
            ExpectAtLeast(ClientBounds(dialog, edit), {144, 22, 129, 21}, "currencies");
            ExpectAtLeast(ClientBounds(dialog, time), {144, 56, 81, 21}, "refreshTime");
            ExpectAtLeast(ClientBounds(dialog, ok), {36, 118, 75, 25}, "OKBtn");
            ExpectAtLeast(ClientBounds(dialog, cancel), {188, 118, 75, 25}, "CancelBtn");
            EXPECT_EQ(ClientBounds(dialog, ok).top, ClientBounds(dialog, cancel).top);
            EXPECT_EQ(ClientBounds(dialog, edit).left, ClientBounds(dialog, time).left);
            EXPECT_TRUE(GetWindowLongA(ok, GWL_STYLE) & BS_DEFPUSHBUTTON);
            EXPECT_EQ(GetFocus(), edit) << "the edit box has the focus";
            EXPECT_EQ(WindowText(edit), "EUR,USD");
            EXPECT_TRUE(GetWindowLongA(time, GWL_STYLE) & DTS_TIMEFORMAT);
            SYSTEMTIME shown{};
            SendMessageA(time, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
            EXPECT_EQ(shown.wHour * 3600 + shown.wMinute * 60 + shown.wSecond, 13 * 3600 + 30 * 60 + 2);

            // The user types, sets the time and presses OK.
            SetWindowTextA(edit, "chf, gbp");
            shown.wHour = 6;
            shown.wMinute = 7;
            shown.wSecond = 8;
            SendMessageA(time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&shown));
            SendMessageA(ok, BM_CLICK, 0, 0);
        },
        [&] { EXPECT_EQ(options.ShowModal(), ModalResult::Ok); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(options.currencies, "chf, gbp");  // as typed; the tray program upper-cases it
    EXPECT_EQ(SecondOfDay(TimeOfDay(options.refreshTime)), 6 * 3600 + 7 * 60 + 8);
}

TEST_F(Win32Dialogs, OptionsDialogClosesByKeysAndButtons)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> close;
        bool ok;
    };
    const Case cases[] = {
        {"Enter in the edit box", [](HWND d) { PostMessageA(Child(d, "Edit"), WM_KEYDOWN, VK_RETURN, 0); }, true},
        {"Enter on OK",
         [](HWND d) {
             SetFocus(Child(d, "Button", "OK"));
             PostMessageA(Child(d, "Button", "OK"), WM_KEYDOWN, VK_RETURN, 0);
         },
         true},
        {"Enter on Cancel",
         [](HWND d) {
             SetFocus(Child(d, "Button", "Cancel"));
             PostMessageA(Child(d, "Button", "Cancel"), WM_KEYDOWN, VK_RETURN, 0);
         },
         false},
        {"Esc", [](HWND d) { PostMessageA(Child(d, "Edit"), WM_KEYDOWN, VK_ESCAPE, 0); }, false},
        {"Cancel button", [](HWND d) { SendMessageA(Child(d, "Button", "Cancel"), BM_CLICK, 0, 0); }, false},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsDialog options(*toolkit);
        options.currencies = "EUR";
        WithUser(
            [&](HWND dialog) {
                SetWindowTextA(Child(dialog, "Edit"), "HUF");
                SetFocus(Child(dialog, "Edit"));
                c.close(dialog);
            },
            [&] { EXPECT_EQ(options.ShowModal(), c.ok ? ModalResult::Ok : ModalResult::Cancel); });
        EXPECT_EQ(options.currencies, c.ok ? "HUF" : "EUR");
    }
}

TEST_F(Win32Dialogs, AboutBoxHasItsLayoutAndClosesOnEnterAndEsc)
{
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        AboutBox box(*toolkit);
        bool seen = false;
        WithUser(
            [&](HWND dialog) {
                seen = true;
                RECT client{};
                GetClientRect(dialog, &client);
                EXPECT_GE(client.right, 219);
                EXPECT_GE(client.bottom, 153);
                EXPECT_EQ(WindowText(dialog), "About");
                ASSERT_NE(Frame(dialog), nullptr);
                const Rect panel = ClientBounds(dialog, Frame(dialog));
                ExpectAtLeast(panel, {8, 8, 201, 105}, "panel");
                const struct {
                    const char* text;
                    Rect written;  // inside the panel
                } labels[] = {{ProductNameText, {51, 8, 99, 16}},
                              {VersionText, {69, 32, 62, 14}},
                              {CopyrightText, {34, 56, 132, 13}},
                              {LinkText, {16, 80, 169, 13}}};
                for (const auto& label : labels) {
                    HWND control = Child(dialog, "Static", label.text);
                    ExpectLabel(dialog, control, {0, label.written.top + 8, label.written.width, label.written.height},
                                label.text);
                    if (!control)
                        continue;
                    // A centred column on the panel, each text centred in its bounds.
                    const Rect bounds = ClientBounds(dialog, control);
                    EXPECT_LE(std::abs(2 * bounds.left + bounds.width - (2 * panel.left + panel.width)), 2)
                        << label.text;
                    EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK, SS_CENTER) << label.text;
                }
                // The link looks like one: underlined.
                LOGFONTA font{};
                GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(Child(dialog, "Static", LinkText), WM_GETFONT, 0, 0)),
                           sizeof font, &font);
                EXPECT_TRUE(font.lfUnderline);
                HWND ok = Child(dialog, "Button", "OK");
                ASSERT_NE(ok, nullptr);
                ExpectAtLeast(ClientBounds(dialog, ok), {71, 124, 75, 25}, "OKButton");
                PostMessageA(ok, WM_KEYDOWN, key, 0);
            },
            [&] { box.ShowModal(); });
        EXPECT_TRUE(seen);
    }
}

// A form's link text: a click (STN_CLICKED) runs its handler, the window stays; it shows the hand.
TEST_F(Win32Dialogs, LinkClickLeavesTheWindowOpen)
{
    std::unique_ptr<FormWindow> form = toolkit->CreateFormWindow();
    form->SetTitle("Pelivar - link");
    form->SetClientSize({300, 100});
    std::unique_ptr<Label> link = form->CreateLink();
    link->SetCaption(LinkText);
    link->SetBounds({10, 10, 250, 20});
    link->SetHint(MakerAddress);
    int clicks = 0;
    link->SetOnClick([&] { ++clicks; });
    form->Show();
    HWND window = FindWindowA("PelivarFormWindow", "Pelivar - link");
    ASSERT_NE(window, nullptr);
    HWND label = Child(window, "Static", LinkText);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(GetWindowLongA(label, GWL_STYLE) & SS_NOTIFY);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(label), STN_CLICKED), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(IsWindowVisible(window));
}

// --- whole text ------------------------------------------------------------------------------

// The extent of a text in the font a control draws with.
SIZE TextExtent(HWND control, const std::string& text)
{
    // On the screen's context, as the forms measure: Wine gives a letter its font lacks (ț in
    // its Tahoma) another width on a window's own context than the one it draws with.
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    const std::wstring wide = WidenText(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    extent.cy = std::max(extent.cy, metrics.tmHeight);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return extent;
}

// Whether a control shows its whole text, each kind checked the way it draws.
bool ShowsWholeText(HWND control, std::string& what)
{
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    const std::string kind = className;
    RECT client{};
    GetClientRect(control, &client);
    what = kind + " \"" + WindowText(control) + "\"";
    if (kind == DATETIMEPICK_CLASSA) {
        // The picker's own idea of the room its widest time needs.
        SYSTEMTIME time{};
        SendMessageA(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        time.wHour = 23;
        time.wMinute = 59;
        time.wSecond = 59;
        SendMessageA(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
        SIZE ideal{};
        SendMessageA(control, DTM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
        char text[64] = {};
        GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, sizeof text);
        what = kind + " \"" + text + "\"";
        RECT window{};
        GetWindowRect(control, &window);
        const SIZE extent = TextExtent(control, text);
        return ideal.cx <= window.right - window.left &&
               extent.cx + GetSystemMetrics(SM_CXVSCROLL) <= client.right - client.left;
    }
    const std::string text = WindowText(control);
    if (text.empty())
        return true;
    if (kind == "Edit") {
        // The last character ends inside the box, and the first starts inside it: no scrolling.
        const std::wstring wide = WidenText(text);
        const LRESULT first = SendMessageW(control, EM_POSFROMCHAR, 0, 0);
        const LRESULT last = SendMessageW(control, EM_POSFROMCHAR, wide.size() - 1, 0);
        const int margins = HIWORD(SendMessageW(control, EM_GETMARGINS, 0, 0));
        return static_cast<short>(LOWORD(first)) >= 0 &&
               static_cast<short>(LOWORD(last)) + TextExtent(control, NarrowText(wide.substr(wide.size() - 1))).cx <=
                   client.right - margins;
    }
    const SIZE extent = TextExtent(control, text);
    const int frame = kind == "Button" ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
    return extent.cx + frame <= client.right && extent.cy <= client.bottom;
}

// Runs the thread's messages for a while: under Wine what a window paints reaches the screen a
// moment later.
void PumpMessages(DWORD ms)
{
    // The 64-bit count does not wrap in practice, as the 32-bit one does after some 49 days, so a
    // plain comparison is enough.
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

// A dialog's window as a 24-bit BMP file, for a person to look at.
void SaveScreenshot(HWND dialog, const std::string& path)
{
    RECT window{};
    GetWindowRect(dialog, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The picture is copied from the screen, title bar and borders included, so the repainting has
    // to arrive there first.
    PumpMessages(300);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height means rows from the bottom up, the order a BMP file with a positive height
    // has; the bits can then be written out unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, window.left, window.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch; the flush makes the copy complete before the
    // program reads the bits directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: a width of 297 takes 891 bytes, and (891 + 3) & ~3
    // gives 892.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + rowBytes * height;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, rowBytes * height, 1, out);
        std::fclose(out);
    }
    // The bitmap must be out of the DC before it is deleted, and bits is valid only until then, so
    // the file is written above.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// The pixels of a control's inside, away from its edge by inset, that are not its most common
// colour: the ink of its text. Read from the screen, so they are what a person sees.
int InkPixels(HWND control, int inset)
{
    RECT bounds{};
    GetWindowRect(control, &bounds);
    const int width = bounds.right - bounds.left - 2 * inset;
    const int height = bounds.bottom - bounds.top - 2 * inset;
    // A control no bigger than its two insets has no inside, so it counts as having no ink.
    if (width <= 0 || height <= 0)
        return 0;
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A negative height puts the top row first. At 32 bits a pixel the rows have no padding, so
    // one index can run over width * height pixels.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left + inset, bounds.top + inset, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::map<std::uint32_t, int> counts;
    // The top byte is no part of the colour; masking it keeps equal colours under one key.
    for (int i = 0; i < width * height; ++i)
        ++counts[pixels[i] & 0xFFFFFF];
    int most = 0;
    for (const auto& [colour, count] : counts)
        most = std::max(most, count);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The most common colour is taken as the background: of 2000 pixels with 1800 alike, 200 are
    // ink. A control in one plain colour gives 0.
    return width * height - most;
}

// A control's ink once its painting has reached the screen (a second at most).
int InkOnScreen(HWND control, int inset)
{
    int ink = InkPixels(control, inset);
    // Twenty rounds of 50 ms make the second. The threshold of 10 is the one ExpectReadable tests
    // against; change both together, or the wait ends too early or runs on for nothing.
    for (int attempt = 0; attempt < 20 && ink <= 10; ++attempt) {
        PumpMessages(50);
        ink = InkPixels(control, inset);
    }
    return ink;
}

// Every text whole, no two controls over each other, all inside the client area (the
// frames hold controls and are checked against the client area only).
void ExpectReadable(HWND dialog, const std::string& name)
{
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<std::pair<std::string, RECT>> controls;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (!IsWindowVisible(control))
            continue;
        std::string what;
        EXPECT_TRUE(ShowsWholeText(control, what)) << what << " cuts its text";
        // Drawn too: a button's inside, past its edge and its focus frame, holds its text.
        char className[16] = {};
        GetClassNameA(control, className, sizeof className);
        if (!WindowText(control).empty()) {
            EXPECT_GT(InkOnScreen(control, std::string(className) == "Button" ? 5 : 0), 10) << what << " draws no text";
        }
        RECT bounds{};
        GetWindowRect(control, &bounds);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_TRUE(bounds.left >= 0 && bounds.top >= 0 && bounds.right <= client.right &&
                    bounds.bottom <= client.bottom)
            << what << " lies outside the client area";
        if (!IsFrame(control))
            controls.emplace_back(what, bounds);
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &controls[i].second, &controls[j].second))
                << controls[i].first << " overlaps " << controls[j].first;
        }
    // Last, once the checks above have seen every text on the screen.
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        SaveScreenshot(dialog, std::string(folder) + "/" + name + ".bmp");
}

// Sets the system's message font, the dialogs' font, for the life of the object.
class ScopedMessageFont {
public:
    explicit ScopedMessageFont(double scale)
    {
        // The size must be filled in before the call, as Windows reads it to tell which form of
        // the structure it is given.
        m_saved.cbSize = sizeof m_saved;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m_saved, &m_saved, 0);
        NONCLIENTMETRICSA scaled = m_saved;
        // The sign of the height has a meaning (negative is character height) and scaling keeps
        // it: -12 becomes -18 at 1.5. Halves round away from zero, so -11 becomes -17.
        scaled.lfMessageFont.lfHeight = static_cast<LONG>(std::lround(m_saved.lfMessageFont.lfHeight * scale));
        // The last argument 0 neither stores the setting in the user profile nor broadcasts it. It
        // still reaches beyond this process, so the destructor has to put the saved metrics back.
        SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof scaled, &scaled, 0);
    }
    ~ScopedMessageFont() { SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof m_saved, &m_saved, 0); }

private:
    NONCLIENTMETRICSA m_saved{};
};

// In each language: Romanian's texts are longer, and its letters (ș, ț) must be drawn too.
TEST_F(Win32Dialogs, DialogsShowTheirWholeTextInTheSystemFont)
{
    const ScopeExit english([] { UseLanguage(Language::English); });
    for (const Language language : {Language::English, Language::Romanian}) {
        UseLanguage(language);
        const std::string suffix = language == Language::English ? "" : "-ro";
        for (double scale : {1.0, 1.5}) {
            SCOPED_TRACE(scale);
            SCOPED_TRACE(suffix);
            ScopedMessageFont font(scale);
            const std::string size = (scale == 1.0 ? "" : "-1.5x") + suffix;
            bool seen = false;
            OptionsDialog options(*toolkit);
            options.currencies = "EUR,USD,HUF";
            options.SetTime(0.5);
            WithUser(
                [&](HWND dialog) {
                    seen = true;
                    ExpectReadable(dialog, "options" + size);
                    SendMessageA(Child(dialog, "Button", Tr("Cancel")), BM_CLICK, 0, 0);
                },
                [&] { options.ShowModal(); });
            EXPECT_TRUE(seen);
            seen = false;
            AboutBox about(*toolkit);
            WithUser(
                [&](HWND dialog) {
                    seen = true;
                    // The labels sit on the panel, a sibling drawn under them.
                    ExpectReadable(dialog, "about" + size);
                    SendMessageA(Child(dialog, "Button", Tr("OK")), BM_CLICK, 0, 0);
                },
                [&] { about.ShowModal(); });
            EXPECT_TRUE(seen);
        }
    }
}

}  // namespace
}  // namespace pelivar
