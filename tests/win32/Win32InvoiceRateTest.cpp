// The Invoice rate window on the Win32 back end: its common controls show their whole text and
// overlap nothing, a date chosen on the picker changes the fixing, and Copy fills the clipboard.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "platform/win32/Win32FormWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/fake/FakePlatform.h"
#include "ui/InvoiceRateWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

using test::Day;

// Serves a fixed store: two fixings in April 2026 for EUR, USD and HUF, and one at the end of 2025
// for BGN alone. In each column cells[i] belongs to dates[i], the newest first, so dates and cells
// must be changed together.
class TwoFixings : public HistorySource {
public:
    double Today() override { return 0; }
    RatesHistory Stored(double, double lastDay) override
    {
        RatesHistory history;
        // Only the end of the asked range chooses the answer. A range ending on 2025-12-31 gets
        // the BGN fixing, one ending on 2026-01-01 or later gets the April ones, whatever its
        // first day.
        if (lastDay < static_cast<double>(Day(2026, 1, 1))) {
            // The year before: BGN's last fixing.
            history.dates = {static_cast<double>(Day(2025, 12, 31))};
            history.columns = {{"BGN", 1, "BGN", {HistoryCell{"2.6010", 2.601, 1}}}};
            return history;
        }
        history.dates = {static_cast<double>(Day(2026, 4, 14)), static_cast<double>(Day(2026, 4, 9))};
        history.columns = {
            {"EUR", 1, "EUR", {HistoryCell{"5.0970", 5.097, 1}, HistoryCell{"5.0960", 5.096, 1}}},
            {"USD", 1, "USD", {HistoryCell{"4.3780", 4.378, 1}, HistoryCell{"4.3800", 4.38, 1}}},
            {"HUF", 100, "100 HUF", {HistoryCell{"1.3410", 1.341, 100}, HistoryCell{"1.3420", 1.342, 100}}},
        };
        return history;
    }
    bool CurrenciesChosen() override { return true; }
    // Chosen in another order than the bank's, BGN among them (no longer published).
    std::string Currencies() override { return "EUR,BGN,HUF,USD"; }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        // The job brings an empty fetch, so the rates these tests see are those of Stored.
        return [] { return HistoryFetch{}; };
    }
};

std::string ClassOf(HWND window)
{
    // Starts zeroed, so a failed call gives an empty string.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The text's width in the control's own font.
int TextWidth(HWND control, const std::string& text)
{
    HDC dc = GetDC(control);
    // A DC fresh from GetDC has the default font selected. Without the control's own font the
    // width would be that of other glyphs than the ones drawn.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent.cx;
}

void Pump()
{
    MSG message{};
    // Fifty rounds of 10 ms: half a second at least in which messages that arrive late are still
    // dispatched.
    for (int i = 0; i < 50; ++i) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

// The window as a 24-bit BMP file, for a person to look at; as it is drawn now, or drawn anew.
void SaveScreenshot(HWND window, const std::string& path, bool redraw = true)
{
    // The whole window with its frame, in screen coordinates, as the blit below copies from the
    // screen.
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    // Draws the window and its children at once, before the copy. A caller that wants to show how
    // the window was left passes false, since a full redraw would cover up a part not drawn.
    if (redraw)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    GdiFlush();
    // Rows are padded to four bytes, so a width of 5 takes 16 bytes and not 15. The file's size
    // and the pixels written both count the padding.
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
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(Win32InvoiceRateWindowTest, ShowsWholeTextsPicksDatesAndCopies)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    toolkit->SetTitle("Pelivar");
    test::FakeClock clock;
    // Thursday 16 April 2026, 15:00, two days after the newest fixing in TwoFixings. A fixed clock
    // keeps the expected texts the same on whatever day the test runs.
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    TwoFixings source;
    InvoiceRateWindow window(*toolkit, source, clock);
    window.Open();
    window.ChooseDay(Day(2026, 4, 14));
    HWND form = FindWindowA("PelivarFormWindow", "Pelivar - Invoice rate");
    ASSERT_NE(form, nullptr);
    Pump();
    EXPECT_EQ(window.Status(), "");

    RECT client{};
    GetClientRect(form, &client);
    std::vector<std::pair<std::string, RECT>> shown;
    HWND picker = nullptr;
    std::vector<HWND> copies;
    // Goes through the form's direct children in sibling order. Each is measured against its text,
    // placed in the client area and kept for the overlap check; the picker and the Copy buttons
    // are picked out on the way.
    for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const std::string kind = ClassOf(control);
        const std::string text = TextOf(control);
        RECT bounds{};
        GetWindowRect(control, &bounds);
        // Treats the rectangle as two points and turns both from screen to client coordinates,
        // which the comparison with client needs.
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&bounds), 2);
        const std::string what = kind + " " + text;
        if (kind == "Static" || kind == "Button") {
            // A button's text also has to leave room for an edge on both sides: with an edge of 2
            // pixels, 4 more than the text itself.
            const int frame = kind == "Button" ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
            EXPECT_LE(TextWidth(control, text) + frame, bounds.right - bounds.left) << what << " cuts its text";
        }
        if (kind == DATETIMEPICK_CLASSA)
            picker = control;
        // The match is on the whole caption, so "Copy as text" is left out and only the buttons of
        // the rate rows are kept.
        if (text == "Copy")
            copies.push_back(control);
        // A line with no text shows nothing, so it may lie under or over other controls and isn't
        // counted.
        if (kind == "Static" && text.empty())
            continue;
        EXPECT_TRUE(bounds.left >= 0 && bounds.top >= 0 && bounds.right <= client.right &&
                    bounds.bottom <= client.bottom)
            << what << " lies outside the client area";
        shown.emplace_back(what, bounds);
    }
    // Keeps the overlap check below from passing merely because few controls were found.
    EXPECT_GE(shown.size(), 14u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            RECT overlap{};
            // IntersectRect is true only when the two share some area, so controls that just touch
            // pass. With j starting at i + 1 each pair is tried once.
            EXPECT_FALSE(IntersectRect(&overlap, &shown[i].second, &shown[j].second))
                << shown[i].first << " overlaps " << shown[j].first;
        }
    }
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        SaveScreenshot(form, std::string(folder) + "/win32-invoice-rate.bmp");

    // The day chosen, 14 April, has a fixing of its own, but the rule is the last one before the
    // date, so that of the 9th holds. It serves from the 10th up to and including the 14th, when
    // the next one is made.
    EXPECT_EQ(window.FixingText(), "The bank's fixing of 2026-04-09, for 2026-04-10 to 2026-04-14");
    // Four currencies are chosen but three rows can be copied: BGN has no column in the 2026
    // fixings.
    ASSERT_EQ(copies.size(), 3u);
    // Sent and not posted, so the click has been handled when the call returns and the clipboard
    // can be read at once.
    SendMessageA(copies.back(), BM_CLICK, 0, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    // The handle stays the clipboard's own, so the text is copied out while it is locked. Without
    // such data the string is empty and the comparison below fails.
    std::wstring copied = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data)
        GlobalUnlock(data);
    // The clipboard can be open to one window at a time. Left open, it would stop the later pastes
    // in this test.
    CloseClipboard();
    EXPECT_TRUE(copied == L"4,3800") << "the last row: USD, the last chosen";
    EXPECT_EQ(TextOf(copies.back()), "Copied");
    Pump();
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        SaveScreenshot(form, std::string(folder) + "/win32-invoice-rate-copied.bmp");

    // A date chosen on the picker, as its calendar reports it.
    ASSERT_NE(picker, nullptr);
    SYSTEMTIME date{};
    ASSERT_EQ(SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date)), GDT_VALID);
    EXPECT_EQ(date.wYear, 2026);
    EXPECT_EQ(date.wMonth, 4);
    EXPECT_EQ(date.wDay, 14);
    date.wDay = 15;
    SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
    NMDATETIMECHANGE change{};
    // The form is handed the notice directly, with the picker's handle and id as the control
    // itself would fill them in. The picker was set to the same date first, so both agree.
    change.nmhdr = {picker, static_cast<UINT_PTR>(GetDlgCtrlID(picker)), static_cast<UINT>(DTN_DATETIMECHANGE)};
    change.dwFlags = GDT_VALID;
    change.st = date;
    SendMessageA(form, WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(window.Day(), Day(2026, 4, 15));
    // One day on, the fixing of the 14th is the last before the date. Its EUR rate, 5.0970, makes
    // 1.000 EUR into 5.097,00 RON.
    EXPECT_EQ(window.FixingText(), "The bank's fixing of 2026-04-14, for 2026-04-15 to 2026-04-15");
    EXPECT_EQ(window.ToRonText(), "1.000,00 EUR = 5.097,00 RON");

    // A whole date typed or pasted: typed after Home, typed at once, pasted as yyyy-mm-dd and in
    // the user's own short form.
    SetForegroundWindow(form);
    SetFocus(picker);
    // Sends the characters straight to the picker, so each has been handled before the next and
    // the day can be checked right after the call. The cast through unsigned char keeps a char
    // above 127 from becoming a negative code.
    const auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            SendMessageA(picker, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 0);
    };
    // Puts the text on the clipboard and then sends the picker the character that Ctrl+V makes,
    // 0x16. The ASSERT inside ends only this lambda, not the test.
    const auto paste = [&](const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The clipboard takes movable global memory holding a terminated string, hence the one
        // extra character.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
        // From here the memory belongs to the system, so it isn't freed here.
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        SendMessageA(picker, WM_CHAR, 0x16, 0);
    };
    SendMessageA(picker, WM_KEYDOWN, VK_HOME, 0);
    type("2026-04-09");
    EXPECT_EQ(window.Day(), Day(2026, 4, 9));
    SendMessageA(picker, WM_KEYDOWN, VK_HOME, 0);
    type("20260410");
    EXPECT_EQ(window.Day(), Day(2026, 4, 10));
    // The line break at the end, as a copied line often carries, must not spoil the date.
    paste(L"2026-04-13\r\n");
    EXPECT_EQ(window.Day(), Day(2026, 4, 13));
    SYSTEMTIME christmas{};
    christmas.wYear = 2026;
    christmas.wMonth = 12;
    // Day 25 can't be read as a month, so a mix-up of day and month in the short form would show.
    christmas.wDay = 25;
    wchar_t own[80] = {};
    // The system writes the date in the form of whoever runs the test, so the check holds under
    // any regional setting.
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &christmas, nullptr, own, 80), 0);
    paste(own);
    EXPECT_EQ(window.Day(), Day(2026, 12, 25)) << "the user's short form";
    SendMessageA(picker, WM_KEYDOWN, VK_HOME, 0);
    type("2026-04-15");
    EXPECT_EQ(window.Day(), Day(2026, 4, 15));
    // Asks the picker as well as the window: typing has to move the control's own date too.
    ASSERT_EQ(SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date)), GDT_VALID);
    EXPECT_EQ(date.wMonth, 4);
    EXPECT_EQ(date.wDay, 15);

    // Tab goes round the controls in the order they are read, the rows made anew for the new
    // date among them, as the message loop hands it the keys.
    SetFocus(picker);
    std::vector<std::string> visited;
    // Eleven stops and the first one again: the twelfth entry shows that Tab comes back to the
    // date. The focus is noted before each Tab, so the list starts with the picker.
    for (int i = 0; i < 12; ++i) {
        HWND focus = GetFocus();
        visited.push_back(focus == picker ? "date" : ClassOf(focus) + " " + TextOf(focus));
        MSG key{focus, WM_KEYDOWN, VK_TAB, 0, 0, {}};
        // True means that the key was taken as a dialog key, so a message loop wouldn't dispatch
        // it further.
        EXPECT_TRUE(Win32FormWindow::TakeDialogKey(key));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"date", "Button Today", "Button Tomorrow",
                                                 "ComboBox Invoice: the last fixing before the date", "Button Copy",
                                                 "Button Copy", "Button Copy", "Edit 1.000", "ComboBox EUR", "Edit 21",
                                                 "Button Copy as text", "date"}));
}

// The screen's pixels inside a control, top row first, 24 bits each.
std::vector<unsigned char> ScreenPixels(HWND control)
{
    RECT bounds{};
    GetWindowRect(control, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so the first row in memory is the top one.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    GdiFlush();
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    // Copied before the bitmap, which owns the memory, is deleted. The size follows from the
    // control's own, so two controls compare equal only when their bounds have the same width and
    // height.
    std::vector<unsigned char> pixels(static_cast<const unsigned char*>(bits),
                                      static_cast<const unsigned char*>(bits) + rowBytes * height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// A line whose text grows, set before its new bounds as the Invoice rate window does, is drawn
// whole: its pixels are those of a line made afresh with the same text and bounds.
TEST(Win32FormLabel, AGrownLineIsDrawnWhole)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    const std::string before = "42,00 RON";
    const std::string after = "1.250.000,00 EUR = 6.242.625,00 RON";  // the last of typed, below
    const Size small = toolkit->MeasureControl(DialogControl::Label, before, nullptr);
    const Size large = toolkit->MeasureControl(DialogControl::Label, after, nullptr);
    const int margin = large.height / 2;
    struct Case {
        const char* what;
        int leftBefore;  // the line's left edge before it grows; after, it is at the margin
    };
    // The second case keeps the right edge fixed: with widths of 60 and 200 and a margin of 8, the
    // left edge goes from 148 to 8 and the right one stays at 208.
    const Case cases[] = {
        {"grown in place", margin},
        {"grown leftwards, as a line ending at the right edge", margin + large.width - small.width},
    };
    std::unique_ptr<FormWindow> form = toolkit->CreateFormWindow();
    form->SetTitle("Pelivar - grown lines");
    // Each case takes four line heights, one for the grown line, one for the fresh one and a gap
    // after each. Two cases need eight, and the form gets (2 * 2 + 1) * 2 = 10.
    form->SetClientSize({large.width + 2 * margin, static_cast<int>(2 * std::size(cases) + 1) * 2 * large.height});
    std::vector<std::unique_ptr<Label>> lines;
    int top = margin;
    for (const Case& c : cases) {
        auto grown = form->CreateLabel();
        grown->SetBounds({c.leftBefore, top, small.width, small.height});
        grown->SetCaption(before);
        auto fresh = form->CreateLabel();
        fresh->SetBounds({margin, top + 2 * large.height, large.width, large.height});
        fresh->SetCaption(after);
        // The grown line is at 2 * i and its fresh twin at 2 * i + 1; the loop below relies on
        // this order.
        lines.push_back(std::move(grown));
        lines.push_back(std::move(fresh));
        top += 4 * large.height;
    }
    form->Show();
    Pump();
    // Grown as an amount typed key by key grows its line.
    const char* const typed[] = {"1", "12", "125", "1.250", "12.500", "125.000", "1.250.000"};
    for (const char* amount : typed) {
        const std::string text = std::string(amount) + ",00 EUR = 6.242.625,00 RON";
        const Size size = toolkit->MeasureControl(DialogControl::Label, text, nullptr);
        top = margin;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            lines[2 * i]->SetCaption(text);
            // A line that started away from the margin has its left edge worked out anew from its
            // width, so that its right edge stays where it was.
            const int left = cases[i].leftBefore == margin ? margin : margin + large.width - size.width;
            lines[2 * i]->SetBounds({left, top, size.width, size.height});
            top += 4 * large.height;
        }
        // Lets each stage be painted before the next. Without this the steps could merge into one
        // repaint, and a part left undrawn on the way would not show.
        Pump();
    }

    HWND window = FindWindowA("PelivarFormWindow", "Pelivar - grown lines");
    ASSERT_NE(window, nullptr);
    std::vector<HWND> statics;
    for (HWND control = GetWindow(window, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
        statics.push_back(control);
    // The form holds nothing but these labels, so the sorted handles pair off as the cases do.
    ASSERT_EQ(statics.size(), 2 * std::size(cases));
    // Sorted by their place on the form: each grown line above its fresh twin.
    std::sort(statics.begin(), statics.end(), [](HWND a, HWND b) {
        RECT ra{}, rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(TextOf(statics[2 * i]), after);
        const std::vector<unsigned char> grown = ScreenPixels(statics[2 * i]);
        // Two empty captures would compare equal, so this makes sure there is something to
        // compare.
        EXPECT_FALSE(grown.empty());
        EXPECT_TRUE(grown == ScreenPixels(statics[2 * i + 1])) << cases[i].what << ": the line is drawn in part";
    }
    // Saved without a redraw, so that a line drawn in part is seen that way in the picture.
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        SaveScreenshot(window, std::string(folder) + "/win32-grown-lines.bmp", false);
}

// Only ASCII digits make an amount: digits of other scripts pasted into the amount, which the
// code page would give as their nearest ASCII ones, are no amount.
TEST(Win32InvoiceRateWindowTest, OnlyAsciiDigitsMakeAnAmount)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    toolkit->SetTitle("Pelivar");
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    TwoFixings source;
    InvoiceRateWindow window(*toolkit, source, clock);
    window.Open();
    window.ChooseDay(Day(2026, 4, 14));
    HWND form = FindWindowA("PelivarFormWindow", "Pelivar - Invoice rate");
    ASSERT_NE(form, nullptr);
    // The first Edit among the form's children, which is the amount; the form has another Edit
    // after it.
    HWND amount = FindWindowExA(form, nullptr, "Edit", nullptr);
    ASSERT_NE(amount, nullptr);
    const char* const NoAmount = "Type an amount, like 1.000,50.";
    struct Case {
        const wchar_t* pasted;
        const char* line;
    };
    // Points group thousands and the comma starts the decimals. On 14 April the rate is 5.0960, so
    // 2.000 EUR gives 10.192,00, and 1.000,50 gives 5.098,548, rounded to 5.098,55. The good
    // amount at the end also shows that the line recovers after the refused ones.
    const Case cases[] = {
        {L"2.000", "2.000,00 EUR = 10.192,00 RON"},
        {L"\xff12.\xff10\xff10\xff10", NoAmount},  // full-width
        {L"\xff12\xff10", NoAmount},
        {L"2\xff10", NoAmount},
        {L"\x0662\x0660", NoAmount},  // Arabic-Indic
        {L"\x06f2\x06f0", NoAmount},  // Persian
        {L"\x0968\x0966", NoAmount},  // Devanagari
        {L"\x00b2", NoAmount},        // superscript two
        {L"\x2082\x2080", NoAmount},  // subscripts
        {L"\x2461", NoAmount},        // circled two
        {L"\xd835\xdfd0", NoAmount},  // mathematical bold two
        {L"2,5\xff10", NoAmount},
        {L"1.000,50", "1.000,50 EUR = 5.098,55 RON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        SetWindowTextW(amount, L"");
        // Whatever is selected gives way to the paste, so the field then holds the pasted text
        // alone.
        SendMessageW(amount, EM_SETSEL, 0, -1);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        const std::size_t bytes = (std::wcslen(c.pasted) + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(memory), c.pasted, bytes);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        SendMessageW(amount, WM_PASTE, 0, 0);
        wchar_t shown[64] = {};
        GetWindowTextW(amount, shown, 64);
        // Shows that the field kept the characters as they were. The refusal checked next is then
        // about these digits and not about something the paste had changed.
        EXPECT_TRUE(std::wstring(shown) == c.pasted) << "the field shows what was pasted";
        EXPECT_EQ(window.ToRonText(), c.line);
        const char* folder = std::getenv("PELIVAR_SCREENSHOTS");
        if (folder && &c == &cases[1]) {
            Pump();
            SaveScreenshot(form, std::string(folder) + "/win32-invoice-rate-full-width.bmp");
        }
    }
}

// What the save dialog's user does, from a timer that runs inside its modal loop.
struct SaveDialogUser {
    const wchar_t* typed = nullptr;  // nullptr: Cancel
    std::string screenshot;
    bool found = false;
};
// A timer callback gets no pointer of the caller's, so the current case is handed over here. It
// has to be set before the timer starts.
SaveDialogUser* g_saveUser = nullptr;

void CALLBACK ActOnSaveDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowW(L"#32770", L"Export the rates shown");
    // The dialog isn't up yet. The timer goes on, so the next tick looks again.
    if (!dialog)
        return;
    // Stopped before acting, so that a later tick can't act on the dialog a second time.
    KillTimer(nullptr, timer);
    g_saveUser->found = true;
    if (!g_saveUser->screenshot.empty())
        SaveScreenshot(dialog, g_saveUser->screenshot);
    if (g_saveUser->typed) {
        // The file name box of an Explorer-style dialog (cmb13), then Save.
        SendMessageW(dialog, CDM_SETCONTROLTEXT, 0x047c, reinterpret_cast<LPARAM>(g_saveUser->typed));
        // Posted, so that the dialog's own loop closes it after this callback has returned.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

// The save dialog is the system's own: the name typed, with the extension added when it has
// none, or nothing when cancelled.
TEST(Win32SaveDialogTest, GivesThePathChosen)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    toolkit->SetTitle("Pelivar");
    test::TempFolder folder;
    // The dialog gives the system's separators back.
    std::string base = folder.Path();
    std::replace(base.begin(), base.end(), '/', '\\');
    base += "\\curs";
    const std::wstring typed(base.begin(), base.end());
    // The cases below keep bare pointers into these two strings, so both must live, unchanged,
    // until the loop ends.
    const std::wstring typedWithCsv = typed + L".csv";
    const char* shots = std::getenv("PELIVAR_SCREENSHOTS");
    struct Case {
        const wchar_t* typed;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {typed.c_str(), base + ".csv"},
        {typedWithCsv.c_str(), base + ".csv"},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? "typed" : "cancelled");
        // Compares pointers, not text: only the first case, which uses this very buffer, gets a
        // picture.
        SaveDialogUser user{c.typed,
                            shots && c.typed == typed.c_str() ? std::string(shots) + "/win32-save-dialog.bmp" : ""};
        g_saveUser = &user;
        // Started before the dialog because AskSaveFile doesn't return until it is closed; the
        // dialog's loop is what runs the callback. With no window the id passed is ignored and the
        // system makes one, which the callback receives.
        SetTimer(nullptr, 0, 200, ActOnSaveDialog);
        const std::optional<std::string> path =
            toolkit->AskSaveFile({"Export the rates shown", "pelivar-rates-2026-12-14.csv", "CSV files", "csv"});
        // Tells a dialog that was found and answered from a call that returned without one, which
        // for the cancelled case would give the same empty path.
        EXPECT_TRUE(user.found);
        EXPECT_EQ(path, c.path);
    }
    // The last user was local to the loop and is gone, so the pointer to it is dropped.
    g_saveUser = nullptr;
}

}  // namespace
}  // namespace pelivar
