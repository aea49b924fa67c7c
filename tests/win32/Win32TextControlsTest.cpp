// The program's UTF-8 text in the Win32 toolkit's windows and controls: each gives back the very
// characters it was given, measures a text as wide as it draws it, and takes what is typed whole.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32DrawnWindow.h"
#include "platform/win32/Win32FormWindow.h"
#include "platform/win32/Win32PopupForm.h"
#include "platform/win32/Win32Toolkit.h"
#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"
#include "ui/InvoiceRateWindow.h"
#include "ui/NoTrayWindow.h"
#include "ui/TrayProgram.h"
#include "ui/history/HistoryWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

// A Romanian name with the comma-below letters (in neither code page 1252 nor 1250), a dash and
// the euro sign: "Ștefan Ionuț – 1.000,50 €".
const std::string Named = "\xc8\x98tefan Ionu\xc8\x9b \xe2\x80\x93 1.000,50 \xe2\x82\xac";
// The same text in UTF-16, to compare with what the wide system calls read back: 25 units here
// against 31 bytes in Named, so a length or index in one does not fit the other.
const std::wstring NamedWide = L"\u0218tefan Ionu\u021b \u2013 1.000,50 \u20ac";
// Room to the right of a text measured for its line: nothing of the text may be drawn there.
constexpr int Spare = 40;

// Handles messages for at least 300 ms, in 30 rounds of 10 ms, because painting and other work may
// be queued only after the first messages are handled. One emptying of the queue could return too
// early for a look at the screen.
void Pump()
{
    MSG message{};
    for (int i = 0; i < 30; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

std::wstring WideText(HWND window)
{
    // A text longer than 255 characters would come back cut, so the texts compared through this
    // must stay shorter.
    wchar_t text[256] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return text;
}

// Gives the units as hex for a failure message, where a console might not show the letters: U+0218
// becomes "0218 ". The 8-character buffer holds four digits, a space and the terminator.
std::string Shown(const std::wstring& text)
{
    std::string hex;
    for (const wchar_t c : text) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04x ", static_cast<unsigned>(c));
        hex += unit;
    }
    return hex;
}

// The width the system draws text in, in the window's own font (WM_GETFONT): DrawText's, not
// the toolkit's measure.
int DrawnWidth(HWND window, const std::wstring& text)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT bounds{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing, and DT_NOPREFIX counts an "&" as a character instead
    // of taking it as the mark of an access key.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The window's font belongs to the window, so it is taken out of the device context before
    // that is given back.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return bounds.right - bounds.left;
}

// The child window of parent that is not among before.
HWND NewChild(HWND parent, std::set<HWND>& before)
{
    HWND found = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!before.contains(child))
            found = child;
    }
    // Remembering the child lets the next call find the one made after it, so this must be called
    // once after each new control. With no new child the result is null, which the caller asserts
    // against.
    before.insert(found);
    return found;
}

// The tooltip window owned by owner, as a label's hint makes it.
HWND ToolTipOf(HWND owner)
{
    // The callback is a plain function pointer and can capture nothing, so the owner and the
    // result travel through the LPARAM.
    struct Search {
        HWND owner;
        HWND found;
    } search{owner, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // A tooltip is a top-level window with an owner, not a child, so a walk over GW_CHILD
            // would not meet it. Both owner and class are compared, as other windows may have the
            // same owner.
            if (GetWindow(window, GW_OWNER) == s->owner && std::wstring(name) == TOOLTIPS_CLASSW)
                s->found = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Asks for the text of the tool known by the owner's handle together with the control's own handle
// as its id. If the tooltip has no such tool, the buffer stays empty and the caller's comparison
// fails.
std::wstring ToolTipText(HWND tooltip, HWND owner, HWND tool)
{
    wchar_t text[256] = {};
    TTTOOLINFOW info{};
    // The size without the structure's last field, which older versions of the common controls
    // accept as well.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
    return text;
}

// The screen's pixels inside a window, top row first, as 0xRRGGBB.
std::vector<std::vector<DWORD>> ScreenPixels(HWND window)
{
    // Copies from the screen and not from the window, so the window must be visible, painted and
    // not covered by another one.
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height puts the top row first in memory. At 32 bits a row is exactly width
    // DWORDs with no padding, which is why row y can start at y * width below.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch; without the flush the bits could be read before
    // BitBlt has filled them.
    GdiFlush();
    std::vector<std::vector<DWORD>> rows(static_cast<std::size_t>(height));
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        rows[y].assign(pixels + static_cast<std::ptrdiff_t>(y) * width,
                       pixels + static_cast<std::ptrdiff_t>(y + 1) * width);
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rows;
}

// The window as PELIVAR_SCREENSHOTS/name.bmp (24 bits), for a person to look at; nothing
// without that folder.
void SaveScreenshot(HWND window, const std::string& name)
{
    const char* folder = std::getenv("PELIVAR_SCREENSHOTS");
    if (!folder)
        return;
    // Repaints the window and its children at once, then lets queued work finish, since
    // ScreenPixels takes whatever the screen shows.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    const std::vector<std::vector<DWORD>> rows = ScreenPixels(window);
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    // Rows in a BMP file are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and
    // takes 304.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    // The height is negative here too, so the rows can be written in the order ScreenPixels gives
    // them.
    BITMAPINFOHEADER header{sizeof header, width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BITMAPFILEHEADER file{};
    // The letters "BM" as they stand in the file, low byte first.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + rowBytes * height;
    // A file that cannot be opened is passed over in silence: the picture is an aid and does not
    // decide whether the test passes.
    FILE* out = std::fopen((std::string(folder) + "/" + name + ".bmp").c_str(), "wb");
    if (!out)
        return;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    for (const std::vector<DWORD>& row : rows) {
        std::vector<unsigned char> bytes(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            // The file wants blue, green, red, while blue is the lowest byte of 0xRRGGBB.
            bytes[3 * x] = static_cast<unsigned char>(row[x] & 0xff);
            bytes[3 * x + 1] = static_cast<unsigned char>(row[x] >> 8 & 0xff);
            bytes[3 * x + 2] = static_cast<unsigned char>(row[x] >> 16 & 0xff);
        }
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    std::fclose(out);
}

// A label given bounds Spare pixels wider than its measured width draws its text inside the
// measured width and leaves the rest as its background; the text's last character is drawn.
void ExpectDrawnInsideItsMeasure(HWND label, int measured)
{
    const std::vector<std::vector<DWORD>> rows = ScreenPixels(label);
    ASSERT_FALSE(rows.empty());
    // The top right pixel lies in the Spare strip, where no text belongs, so it gives the
    // background's colour.
    const DWORD background = rows[0].back();
    // Stays -1 when nothing is drawn at all, and then the second expectation fails.
    int rightmostInk = -1;
    for (const std::vector<DWORD>& row : rows) {
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            if (row[x] != background)
                rightmostInk = std::max(rightmostInk, x);
        }
    }
    // Columns count from 0, so a text measured at 200 pixels may have ink up to column 199.
    EXPECT_LT(rightmostInk, measured) << "drawn beyond the measured width: a line at that width is cut";
    // The text ends in the euro sign, so the last ink must lie within that sign's width from the
    // end: with 200 measured and a sign 9 wide, at column 191 or later.
    EXPECT_GE(rightmostInk, measured - DrawnWidth(label, L"\u20ac")) << "the last character is not drawn";
}

// Each kind of control the forms put text in, given the text through the toolkit, holds the
// same characters (read back as the system reads them, WM_GETTEXT), and a text control is
// measured as wide as the system draws its text.
TEST(Win32TextControls, EveryControlGivesBackTheCharactersAndMeasuresThemAsDrawn)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    // The windows below are built on this one and declared after it, so they are destroyed before
    // it.
    Win32AppWindow app;
    Win32PopupForm popup(app);
    Win32FormWindow form(app);
    Win32DrawnWindow drawn(app);
    form.SetClientSize({600, 400});
    form.Show();
    popup.SetBounds({100, 500, 600, 100});
    popup.Show();
    // One set for each parent, because NewChild looks through the children of a single window.
    std::set<HWND> formChildren;
    std::set<HWND> popupChildren;
    // The width by the toolkit's measure, in the dialogs' font; the form's controls are held
    // against it.
    const int width = toolkit->MeasureControl(DialogControl::Label, Named, nullptr).width;
    // The controls live outside the cases because a case's check runs after its show has returned,
    // and the screenshots at the end need them all. Declared after the windows, they are destroyed
    // before them.
    std::vector<std::unique_ptr<Label>> labels;
    std::unique_ptr<FormEdit> edit;
    std::unique_ptr<FormChoice> choice;
    std::unique_ptr<FormButton> button;

    // The check is left empty for the window titles, which have nothing to measure.
    struct Case {
        const char* what;
        std::function<HWND()> show;  // gives the control the text; its window
        std::function<void(HWND)> check;
    };
    // Compares the label's own measure with DrawText's, then widens the label by Spare and looks
    // at its pixels. The repaint and Pump must come before the look, as the pixels are read from
    // the screen.
    const auto labelCheck = [&](HWND window) {
        const Size measured = labels.back()->NaturalSize();
        EXPECT_EQ(measured.width, DrawnWidth(window, NamedWide));
        labels.back()->SetBounds({10, 10, measured.width + Spare, measured.height});
        UpdateWindow(window);
        Pump();
        ExpectDrawnInsideItsMeasure(window, measured.width);
    };
    // The cases run in this order and share the sets, the labels and the windows; labels.back() is
    // the label of the case being run.
    const Case cases[] = {
        {"pop-up label",
         [&] {
             labels.push_back(popup.CreateLabel("rates"));
             // This label has a font of its own, so it is measured against DrawText in that font
             // and not against width.
             labels.back()->SetFont({"MS Sans Serif", 11, true, false});
             labels.back()->SetCaption(Named);
             labels.back()->SetHint(Named);
             return NewChild(popup.Handle(), popupChildren);
         },
         [&](HWND window) {
             labelCheck(window);
             EXPECT_EQ(ToolTipText(ToolTipOf(popup.Handle()), popup.Handle(), window), NamedWide) << "its hint";
         }},
        {"form label",
         [&] {
             labels.push_back(form.CreateLabel());
             labels.back()->SetBounds({10, 10, 50, 20});
             labels.back()->SetCaption(Named);
             labels.back()->SetHint(Named);
             return NewChild(form.Handle(), formChildren);
         },
         [&](HWND window) {
             // The form's lines are laid out by the toolkit's measure of the dialogs' font.
             EXPECT_EQ(labels.back()->NaturalSize().width, width);
             labelCheck(window);
             EXPECT_EQ(ToolTipText(ToolTipOf(form.Handle()), form.Handle(), window), NamedWide) << "its hint";
         }},
        {"edit",
         [&] {
             edit = form.CreateEdit();
             edit->SetBounds({10, 60, width + Spare, 30});
             edit->SetText(Named);
             return NewChild(form.Handle(), formChildren);
         },
         [&](HWND window) {
             EXPECT_EQ(edit->Text(), Named);
             // Where the edit control itself puts its last character: after the rest of the text
             // as the toolkit measures it.
             const auto x = [&](std::size_t index) {
                 // The x position is the low word of the result. It is read as signed because a
                 // character scrolled out to the left has a negative position.
                 return static_cast<short>(LOWORD(SendMessageW(window, EM_POSFROMCHAR, index, 0)));
             };
             // The euro sign is three bytes in UTF-8, so 28 of the 31 bytes remain, ending in the
             // space before the sign.
             const std::string allButTheLast = Named.substr(0, Named.size() - std::strlen("\xe2\x82\xac"));
             // Taking the first character's position away removes the edit control's left margin,
             // which leaves just the width of the 24 characters before the last.
             EXPECT_EQ(x(NamedWide.size() - 1) - x(0),
                       toolkit->MeasureControl(DialogControl::Label, allButTheLast, nullptr).width);
         }},
        {"choice",
         [&] {
             choice = form.CreateChoice();
             choice->SetBounds({10, 100, width + Spare + 30, 30});
             choice->SetItems({"EUR", Named});
             // A combo box's window text is its chosen item, so the second item must be chosen for
             // the loop's comparison to meet Named.
             choice->Choose(1);
             return NewChild(form.Handle(), formChildren);
         },
         [&](HWND window) {
             wchar_t item[256] = {};
             // CB_GETLBTEXT is told no buffer size, so the buffer must be big enough for the whole
             // item.
             SendMessageW(window, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
             EXPECT_EQ(std::wstring(item), NamedWide);
             EXPECT_EQ(DrawnWidth(window, NamedWide), width);
         }},
        {"button",
         [&] {
             button = form.CreateButton();
             button->SetBounds({10, 140, width + Spare, 30});
             button->SetText(Named);
             return NewChild(form.Handle(), formChildren);
         },
         [&](HWND window) { EXPECT_EQ(DrawnWidth(window, NamedWide), width); }},
        {"form window's title",
         [&] {
             form.SetTitle(Named);
             return form.Handle();
         },
         {}},
        {"drawn window's title",
         [&] {
             // This window is never shown; its title can be read back all the same.
             drawn.SetTitle(Named);
             return drawn.Handle();
         },
         {}},
        {"application's title",
         [&] {
             app.SetTitle(Named);
             EXPECT_EQ(app.Title(), Named);
             return app.Handle();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = c.show();
        // Stops the whole test, since later cases build on the same windows and sets.
        ASSERT_NE(window, nullptr);
        const std::wstring shown = WideText(window);
        EXPECT_EQ(shown, NamedWide) << Shown(shown);
        // Calling an empty std::function would throw, so cases without a check are passed over.
        if (c.check)
            c.check(window);
    }
    // The system must find the form by the same characters too. This holds only after the title's
    // case above has run.
    EXPECT_EQ(FindWindowW(L"PelivarFormWindow", NamedWide.c_str()), form.Handle());
    SaveScreenshot(popup.Handle(), "win32-popup-romanian");
    // Hidden before the form's picture is taken, because a pop-up lying over the form would be
    // copied with it.
    popup.Hide();
    SaveScreenshot(form.Handle(), "win32-controls-romanian");
}

// What is typed reaches a field whole through the program's event loop and a modal window's
// loop: a character the code page lacks is not made "?" on its way.
TEST(Win32TextControls, TypedCharactersReachTheFieldThroughEitherLoop)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    std::unique_ptr<FormWindow> form = toolkit->CreateFormWindow();
    form->SetTitle("Pelivar - typed");
    form->SetClientSize({400, 100});
    std::unique_ptr<FormEdit> edit = form->CreateEdit();
    edit->SetBounds({10, 10, 380, 30});
    form->Show();
    // The toolkit's interface hands out no window handle here, so the form is looked up by its
    // class and title, and the field by its class inside the form.
    HWND window = FindWindowW(L"PelivarFormWindow", L"Pelivar - typed");
    ASSERT_NE(window, nullptr);
    HWND field = FindWindowExW(window, nullptr, L"Edit", nullptr);
    ASSERT_NE(field, nullptr);
    // Empties the field, then posts one WM_CHAR for each UTF-16 unit. They are posted, not sent,
    // because a sent message would go straight to the field and pass by the loop under test.
    const auto type = [&] {
        edit->SetText("");
        SetFocus(field);
        for (const wchar_t c : NamedWide)
            PostMessageW(field, WM_CHAR, c, 1);
    };

    type();
    // Asked for before Run, so that Run returns by itself; the characters posted earlier are still
    // expected to be handled first.
    toolkit->Terminate();
    toolkit->Run();
    EXPECT_EQ(edit->Text(), Named) << "the program's loop";

    type();
    // Queued behind the characters, so the modal loop delivers the text before the window closes.
    // Without it ShowModal would wait for a person. The field was emptied by type, so the first
    // pass's text cannot satisfy this check.
    PostMessageW(window, WM_CLOSE, 0, 0);
    form->ShowModal();
    EXPECT_EQ(edit->Text(), Named) << "a modal window's loop";
}

// The no-tray window with a Romanian text in its lines and on a button, each line as wide as
// its text is drawn; a screenshot at the run's DPI for a person to look at.
TEST(Win32TextControls, TheNoTrayWindowShowsRomanianTextsWhole)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    const std::string folder =
        "C:\\users\\" + std::string("\xc8\x98tefan Ionu\xc8\x9b") + "\\AppData\\Roaming\\Pelivar";
    // Mixes plain rate lines with a Romanian line and a long path, so that lines of very different
    // widths must each fit.
    const std::string caption = "Exchange rates (RON):\r\n   1 EUR= 5.0960\r\n\r\n" + Named +
                                "\r\nUnable to write to " + folder + "\\2026.xml\r\n";
    NoTrayWindow window(*toolkit, {{Named, [] {}}, {"E&xit", [] {}}}, false);
    window.Open(caption);
    HWND form = FindWindowW(L"PelivarFormWindow", L"Pelivar");
    ASSERT_NE(form, nullptr);
    Pump();
    // Collects the texts of all the form's children, buttons included; just the Static controls
    // are measured below.
    std::set<std::wstring> texts;
    for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const std::wstring text = WideText(control);
        texts.insert(text);
        wchar_t kind[32] = {};
        GetClassNameW(control, kind, 32);
        if (std::wstring(kind) != L"Static")
            continue;
        RECT bounds{};
        GetClientRect(control, &bounds);
        // The client area starts at 0, so its right edge is its width. It may be wider than the
        // text, but never narrower.
        EXPECT_GE(bounds.right, DrawnWidth(control, text)) << Shown(text) << " is cut";
    }
    EXPECT_TRUE(texts.contains(NamedWide)) << "the line";
    // The path must stand in one control as a whole line, neither broken nor shortened.
    EXPECT_TRUE(
        texts.contains(L"Unable to write to C:\\users\\\u0218tefan Ionu\u021b\\AppData\\Roaming\\Pelivar\\2026.xml"));
    SaveScreenshot(form, "win32-no-tray-romanian");
}

// Two months of EUR and 100 HUF, moving smoothly on the weekdays; fetching brings nothing new.
class TwoMonths : public HistorySource {
public:
    double Today() override { return 46371; }  // 2026-12-15
    bool CurrenciesChosen() override { return true; }
    std::string Currencies() override { return "EUR,HUF"; }
    RatesHistory Stored(double firstDay, double lastDay) override
    {
        RatesHistory history;
        // Goes from the newest day back and starts no later than 46370, the day before Today. Day
        // numbers that leave 0 or 1 when divided by 7 are Saturday and Sunday: 46370 leaves 2, a
        // Monday, and is kept, while 46369 and 46368 are left out.
        for (double day = std::min(lastDay, 46370.0); day >= firstDay; --day)
            if (static_cast<long>(day) % 7 >= 2)
                history.dates.push_back(day);
        // These three arrays go together by index: 1.34 is the level for 100 HUF, not for one.
        const char* codes[] = {"EUR", "HUF"};
        const int multipliers[] = {1, 100};
        const double levels[] = {5.09, 1.34};
        for (int c = 0; c < 2; ++c) {
            HistoryColumn column{codes[c], multipliers[c], c ? "100 HUF" : "EUR", {}};
            for (double day : history.dates) {
                // A wave of at most 0.4 percent around the level, so EUR stays between about
                // 5.0696 and 5.1104. It depends on the day alone, so overlapping requests agree;
                // adding c keeps the two curves from moving in step.
                const double value = levels[c] * (1 + 0.004 * std::sin(day / 3.0 + c));
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", value);
                // The cell's text is rounded to four decimals while its value is not.
                column.cells.push_back(HistoryCell{text, value, multipliers[c]});
            }
            history.columns.push_back(column);
        }
        return history;
    }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        return [] { return HistoryFetch{}; };
    }
};

std::string Utf8(const std::wstring& text)
{
    // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units, so the text always fits. The string is then cut to the count written, which is 0
    // for an empty text.
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}

// The pop-up, History and the Invoice rate window in English and Romanian, a screenshot of each
// kept to be looked at: the rates with the language's decimal mark, its dates and its months.
TEST(Win32TextControls, ThePopupHistoryAndInvoiceRateInEachLanguage)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    toolkit->SetTitle("Pelivar");
    test::TempFolder home;
    // The date is fixed, so the dates in the expected texts hold on whatever day the test runs.
    test::FakePlatform fakes{home.Path(), EncodeDate(2026, 12, 15) + EncodeTime(10, 0, 0)};
    const std::string folder = home.Path() + fakes.folders.PathSeparator() + "Pelivar";
    fakes.folders.CreateFolder(folder);
    // The settings and rates are in place before a TrayProgram is made. The setting's order is
    // EUR, USD, HUF, while the expected captions list EUR, HUF, USD.
    test::WriteBytes(folder + fakes.folders.PathSeparator() + "exval.ini", "[options]\ncurrency=EUR,USD,HUF\n");
    test::WriteBytes(folder + fakes.folders.PathSeparator() + "exrate.xml",
                     test::RatesDocument("2026-12-15",
                                         "<Rate currency=\"EUR\">5.0960</Rate>"
                                         "<Rate currency=\"HUF\" multiplier=\"100\">1.3420</Rate>"
                                         "<Rate currency=\"USD\">4.3800</Rate>"));
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 12, 15) + EncodeTime(15, 0, 0);
    // The language is shared by the whole process. Putting it back on scope exit also covers an
    // ASSERT that leaves the test early, so later tests do not run in Romanian.
    const ScopeExit english([] { UseLanguage(Language::English); });
    const struct {
        Language language;
        const char* suffix;
        std::string caption;
        std::wstring history;
        std::wstring invoice;
        std::string fixing;
    } cases[] = {
        {Language::English, "en",
         "Exchange rates (RON):\r\n   1 EUR= 5.0960\r\n100 HUF= 1.3420\r\n   1 USD= 4.3800\r\n\r\nDate: 2026-12-15\r\n",
         L"Pelivar - History", L"Pelivar - Invoice rate",
         "The bank's fixing of 2026-12-14, for 2026-12-15 to 2026-12-15"},
        {Language::Romanian, "ro",
         "Cursuri de referin\xc8\x9b\xc4\x83 (RON):\r\n   1 EUR= 5,0960\r\n100 HUF= 1,3420\r\n   1 USD= "
         "4,3800\r\n\r\nData: 15.12.2026\r\n",
         L"Pelivar - Istoric", L"Pelivar - Curs pentru factur\u0103",
         "Cursul BNR din 14.12.2026, pentru zilele 15.12.2026 \xe2\x80\x93 15.12.2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        // Chosen before the case's windows are made, so all three are built in it.
        UseLanguage(c.language);
        {
            // Each window has a block of its own and is gone before the next one opens. The pop-up
            // is looked up by class alone, so one left from the English case could be taken for
            // the Romanian one.
            TrayProgram program(*toolkit, fakes.platform);
            program.TrayIconMessage(TrayMouse::LeftButtonDown, Point{600, 500});
            Pump();
            HWND popup = FindWindowW(L"PelivarPopup", nullptr);
            ASSERT_NE(popup, nullptr);
            bool shown = false;
            // One label must hold the whole caption, line breaks included, so the rates' decimal
            // marks and the date are checked together.
            for (HWND label = GetWindow(popup, GW_CHILD); label; label = GetWindow(label, GW_HWNDNEXT))
                shown = shown || Utf8(WideText(label)) == c.caption;
            EXPECT_TRUE(shown) << c.caption;
            SaveScreenshot(popup, std::string("win32-popup-") + c.suffix);
            program.Shutdown();
        }
        {
            // Declared before the window that reads from it, so it is destroyed after that window.
            TwoMonths source;
            HistoryWindow window(*toolkit, source);
            window.Open();
            window.ChooseRange(HistoryRange::ThreeMonths);
            HWND shown = FindWindowW(nullptr, c.history.c_str());
            ASSERT_NE(shown, nullptr);
            Pump();
            // The fetch yields an empty result, and that must not leave a message in the window.
            EXPECT_EQ(window.Status(), "");
            SaveScreenshot(shown, std::string("win32-history-") + c.suffix);
        }
        {
            TwoMonths source;
            InvoiceRateWindow window(*toolkit, source, clock);
            window.Open();
            // The newest date in TwoMonths is 2026-12-14, so that day's fixing is the one expected
            // for the 15th.
            window.ChooseDay(WholeDay(EncodeDate(2026, 12, 15)));
            HWND form = FindWindowW(L"PelivarFormWindow", c.invoice.c_str());
            ASSERT_NE(form, nullptr);
            Pump();
            EXPECT_EQ(window.FixingText(), c.fixing);
            // FixingText is the window's own account of its text; this loop makes sure that a
            // control on the form really shows it.
            bool shown = false;
            for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
                shown = shown || Utf8(WideText(control)) == c.fixing;
            EXPECT_TRUE(shown) << c.fixing;
            SaveScreenshot(form, std::string("win32-invoice-rate-") + c.suffix);
        }
    }
}

}  // namespace
}  // namespace pelivar
