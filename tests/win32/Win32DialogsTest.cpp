// The options dialog and the about box made from the program's resources: their pixel
// layout and their answers. A timer running inside the dialog's own modal loop plays the user.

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

#include "ui/AboutBox.h"
#include "engine/DateTime.h"
#include "ui/DialogFit.h"
#include "ui/OptionsDialog.h"
#include "platform/win32/Win32ResourceIds.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

// What the timer does once the dialog is up; it runs once.
std::function<void(HWND)> g_user;

// Callback for EnumThreadWindows. "#32770" is the class Windows gives its dialog windows; found
// carries the address of the caller's HWND, and returning FALSE stops the search at the first
// match. A dialog that is made but not yet shown is passed over.
BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (IsWindowVisible(window) && std::string(className) == "#32770") {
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

// Two points are mapped at once, the rectangle's two corners, from screen to client coordinates.
// The answer holds a size, not a far corner: corners 10,20 and 110,45 give left 10, top 20, width
// 100, height 25.
Rect ClientBounds(HWND dialog, int id)
{
    RECT window{};
    GetWindowRect(GetDlgItem(dialog, id), &window);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&window), 2);
    return {window.left, window.top, window.right - window.left, window.bottom - window.top};
}

std::string Text(HWND dialog, int id)
{
    char buffer[256] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// EXPECT rather than ASSERT, so one run reports each side that is off.
void ExpectBounds(const Rect& actual, const Rect& expected, const char* name)
{
    EXPECT_EQ(actual.left, expected.left) << name;
    EXPECT_EQ(actual.top, expected.top) << name;
    EXPECT_EQ(actual.width, expected.width) << name;
    EXPECT_EQ(actual.height, expected.height) << name;
}

// A label sits where it is put and is at least as big as asked, and as its text needs.
void ExpectLabel(HWND dialog, int id, const Rect& expected, const std::string& text)
{
    const Rect actual = ClientBounds(dialog, id);
    EXPECT_EQ(actual.left, expected.left) << text;
    EXPECT_EQ(actual.top, expected.top) << text;
    EXPECT_GE(actual.width, expected.width) << text;
    EXPECT_GE(actual.height, expected.height) << text;
    HWND label = GetDlgItem(dialog, id);
    HDC dc = GetDC(label);
    // A DC from GetDC does not come with the control's font. Without selecting it, the text would
    // be measured in another font and the width check would mean nothing.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    EXPECT_GE(actual.width, extent.cx) << text << ": cut";
    EXPECT_EQ(Text(dialog, id), text);
}

// 13:30:02 is 48602 seconds into the day, which the layout test reads back from the picker; the
// two odd seconds show that seconds are not dropped.
OptionsDialogArgs OptionsArgs()
{
    return OptionsDialogLayout("EUR,USD", EncodeTime(13, 30, 2));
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

// The checks run inside the modal loop, on the live dialog; what the dialog returns can only be
// checked after WithUser is back.
TEST_F(Win32Dialogs, OptionsDialogHasItsLayoutAndReturnsWhatWasTyped)
{
    const OptionsDialogArgs args = OptionsArgs();
    OptionsDialogResult result;
    bool seen = false;
    WithUser(
        [&](HWND dialog) {
            seen = true;
            RECT client{};
            GetClientRect(dialog, &client);
            // Written out as numbers rather than taken from args, so a change in the layout's own
            // size shows up here too.
            EXPECT_EQ(client.right, 297);
            EXPECT_EQ(client.bottom, 156);
            char caption[32] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "Options");
            ExpectBounds(ClientBounds(dialog, IDC_BEVEL), args.bevel, "bevel");
            ExpectLabel(dialog, IDC_CURRENCIES_LABEL, args.currenciesLabel.bounds, args.currenciesLabel.text);
            ExpectLabel(dialog, IDC_TIME_LABEL, args.timeLabel.bounds, args.timeLabel.text);
            ExpectBounds(ClientBounds(dialog, IDC_CURRENCIES), args.currenciesEdit, "currencies");
            ExpectBounds(ClientBounds(dialog, IDC_TIME), args.timePicker, "refreshTime");
            ExpectBounds(ClientBounds(dialog, IDOK), args.okButton.bounds, "OKBtn");
            ExpectBounds(ClientBounds(dialog, IDCANCEL), args.cancelButton.bounds, "CancelBtn");
            // The resources leave every text to the program.
            EXPECT_EQ(Text(dialog, IDOK), args.okButton.text);
            EXPECT_EQ(Text(dialog, IDCANCEL), args.cancelButton.text);
            EXPECT_EQ(Text(dialog, IDC_CURRENCIES), "EUR,USD");
            EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDC_TIME), GWL_STYLE) & DTS_TIMEFORMAT);
            SYSTEMTIME time{};
            SendDlgItemMessageA(dialog, IDC_TIME, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
            EXPECT_EQ(time.wHour * 3600 + time.wMinute * 60 + time.wSecond, 13 * 3600 + 30 * 60 + 2);

            // The user types, sets the time and presses OK.
            SetDlgItemTextA(dialog, IDC_CURRENCIES, "chf, gbp");
            // Only the time fields change. The date read above stays in the structure, because
            // DTM_SETSYSTEMTIME takes a whole SYSTEMTIME and refuses an invalid one.
            time.wHour = 6;
            time.wMinute = 7;
            time.wSecond = 8;
            SendDlgItemMessageA(dialog, IDC_TIME, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
        },
        [&] { result = toolkit->ShowOptionsDialog(args); });
    // Without this, a dialog that was never found would skip every check in the lambda unnoticed.
    ASSERT_TRUE(seen);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.currencies, "chf, gbp");  // as typed; the form upper-cases it
    // The time comes back as a fraction of a day: 6:07:08 is 22028 seconds, about 0.25495.
    // Rounding to whole seconds takes up the floating-point error.
    EXPECT_EQ(std::lround(result.timeOfDay * 86400), 6 * 3600 + 7 * 60 + 8);
}

TEST_F(Win32Dialogs, OptionsDialogClosesByKeysAndButtons)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> close;
        bool ok;
    };
    // The keys are posted, not sent: the dialog's message loop turns Enter and Esc into OK and
    // Cancel as it takes them from the queue, and a sent message would go straight to the edit box
    // past that loop.
    const Case cases[] = {
        {"Enter in the edit box", [](HWND d) { PostMessageA(GetDlgItem(d, IDC_CURRENCIES), WM_KEYDOWN, VK_RETURN, 0); },
         true},
        {"Esc", [](HWND d) { PostMessageA(GetDlgItem(d, IDC_CURRENCIES), WM_KEYDOWN, VK_ESCAPE, 0); }, false},
        {"Cancel button", [](HWND d) { SendDlgItemMessageA(d, IDCANCEL, BM_CLICK, 0, 0); }, false},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so an ok left from an earlier case cannot pass for this one's
        // answer.
        OptionsDialogResult result;
        WithUser(
            [&](HWND dialog) {
                SetDlgItemTextA(dialog, IDC_CURRENCIES, "HUF");
                // Enter presses the default button unless another push button has the focus, so
                // the focus is put in the edit box first.
                SetFocus(GetDlgItem(dialog, IDC_CURRENCIES));
                c.close(dialog);
            },
            [&] { result = toolkit->ShowOptionsDialog(OptionsArgs()); });
        EXPECT_EQ(result.ok, c.ok);
        // The text is checked only for an accepted dialog; after a cancel, ok being false is all
        // that is asked.
        if (c.ok) {
            EXPECT_EQ(result.currencies, "HUF");
        }
    }
}

TEST_F(Win32Dialogs, AboutBoxHasItsLayoutAndItsLinkLeavesItOpen)
{
    AboutBoxArgs args = AboutBoxLayout();
    int linkClicks = 0;
    args.onLinkClick = [&] { ++linkClicks; };

    bool seen = false;
    WithUser(
        [&](HWND dialog) {
            seen = true;
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_EQ(client.right, args.clientSize.width);
            EXPECT_EQ(client.bottom, args.clientSize.height);
            ExpectBounds(ClientBounds(dialog, IDC_PANEL), args.panel, "panel");
            // Label bounds count from the panel's corner.
            const struct {
                int id;
                const DialogLabel& label;
            } labels[] = {{IDC_PRODUCT_NAME, args.productName},
                          {IDC_VERSION, args.version},
                          {IDC_COPYRIGHT, args.copyright},
                          {IDC_LINK, args.link}};
            for (const auto& entry : labels) {
                const Rect& b = entry.label.bounds;
                // Moves the label from panel to dialog coordinates: with the panel at 8,8 a label
                // at 10,20 is expected at 18,28. The size stays as it is.
                ExpectLabel(dialog, entry.id, {args.panel.left + b.left, args.panel.top + b.top, b.width, b.height},
                            entry.label.text);
            }
            ExpectBounds(ClientBounds(dialog, IDOK), args.okButton.bounds, "OKButton");
            // The resources leave every text to the program.
            char caption[32] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "About");
            EXPECT_EQ(Text(dialog, IDOK), args.okButton.text);
            // A click on the link (STN_CLICKED) runs the handler; the box stays.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_LINK, STN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_LINK)));
            // SendMessage returns only after the dialog has handled the click, so this sees the
            // box as the handler left it. OK is pressed afterwards to end the modal loop.
            EXPECT_TRUE(IsWindowVisible(dialog));
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
        },
        [&] { toolkit->ShowAboutBox(args); });
    EXPECT_TRUE(seen);
    EXPECT_EQ(linkClicks, 1);
}

// --- whole text ------------------------------------------------------------------------------

// The extent of a text in the font a control draws with.
SIZE TextExtent(HWND control, const std::string& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The height is at least the font's full line height, whatever the text.
    extent.cy = std::max(extent.cy, metrics.tmHeight);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return extent;
}

std::string WindowText(HWND window)
{
    char buffer[256] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

// Whether a control shows its whole text, each kind checked the way it draws.
bool ShowsWholeText(HWND control, std::string& what)
{
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    const std::string kind = className;
    RECT client{};
    GetClientRect(control, &client);
    // Filled in before any verdict, since ExpectReadable also uses it to name the control in its
    // later checks.
    what = kind + " \"" + WindowText(control) + "\"";
    if (kind == DATETIMEPICK_CLASSA) {
        // The picker's own idea of the room its widest time needs.
        SYSTEMTIME time{};
        SendMessageA(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        // 23:59:59 stands for the widest time. This overwrites what the picker held, so a caller
        // that needs the original time must read it before.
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
        // Two conditions: the window is as wide as the picker itself asks for, and the text in the
        // user's time format leaves a scroll bar's width free in the client area.
        return ideal.cx <= window.right - window.left &&
               extent.cx + GetSystemMetrics(SM_CXVSCROLL) <= client.right - client.left;
    }
    const std::string text = WindowText(control);
    // Nothing to cut. It also keeps size() - 1 below from wrapping round.
    if (text.empty())
        return true;
    // An edit box scrolls its text instead of clipping it at a fixed start, so comparing widths is
    // not enough; the positions of the first and last characters are asked for.
    if (kind == "Edit") {
        // The last character ends inside the box, and the first starts inside it: no scrolling.
        const LRESULT first = SendMessageA(control, EM_POSFROMCHAR, 0, 0);
        const LRESULT last = SendMessageA(control, EM_POSFROMCHAR, text.size() - 1, 0);
        const int margins = HIWORD(SendMessageA(control, EM_GETMARGINS, 0, 0));
        // The x position is a signed 16-bit value: a character scrolled off to the left at -3
        // would read as 65533 without the cast. On the right, a last character at 80 that is 7
        // wide ends at 87 and fits a client width of 93 with a margin of 2.
        return static_cast<short>(LOWORD(first)) >= 0 &&
               static_cast<short>(LOWORD(last)) + TextExtent(control, text.substr(text.size() - 1)).cx <=
                   client.right - margins;
    }
    const SIZE extent = TextExtent(control, text);
    // A button's text must also clear the edge on both sides: with an edge of 2, a text 40 wide
    // needs 44.
    const int frame = kind == "Button" ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
    return extent.cx + frame <= client.right && extent.cy <= client.bottom;
}

bool IsFrame(HWND control)
{
    // The static control's type is a number in the low style bits, not a flag, so it is masked out
    // and compared whole.
    return (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDFRAME;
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
        // Controls without text, such as empty frames, are not asked for ink. A button is read 5
        // pixels in, so that its border does not count as text.
        if (!WindowText(control).empty())
            EXPECT_GT(InkOnScreen(control, std::string(className) == "Button" ? 5 : 0), 10) << what << " draws no text";
        RECT bounds{};
        GetWindowRect(control, &bounds);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_TRUE(bounds.left >= 0 && bounds.top >= 0 && bounds.right <= client.right &&
                    bounds.bottom <= client.bottom)
            << what << " lies outside the client area";
        if (!IsFrame(control))
            controls.emplace_back(what, bounds);
    }
    // Each pair is compared once. IntersectRect finds no overlap between rectangles that only
    // share an edge, so controls may touch.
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

TEST_F(Win32Dialogs, DialogsShowTheirWholeTextInTheSystemFont)
{
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Set before either dialog is fitted and made, and kept until both are closed at the end
        // of this round.
        ScopedMessageFont font(scale);
        // Keeps the two rounds' screenshots apart, such as options.bmp and options-1.5x.bmp.
        const std::string size = scale == 1.0 ? "" : "-1.5x";
        bool seen = false;
        WithUser(
            [&](HWND dialog) {
                seen = true;
                ExpectReadable(dialog, "options" + size);
                SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
            },
            [&] { toolkit->ShowOptionsDialog(FitOptionsDialog(OptionsDialogLayout("EUR,USD,HUF", 0.5), *toolkit)); });
        EXPECT_TRUE(seen);
        // Reset, so the options dialog's run cannot pass for the about box's.
        seen = false;
        WithUser(
            [&](HWND dialog) {
                seen = true;
                // The labels sit on the panel, a sibling drawn under them.
                ExpectReadable(dialog, "about" + size);
                SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
            },
            [&] { toolkit->ShowAboutBox(FitAboutBox(AboutBoxLayout(), *toolkit)); });
        EXPECT_TRUE(seen);
    }
}

}  // namespace
}  // namespace pelivar
