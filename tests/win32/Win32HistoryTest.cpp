// The History window on the Win32 back end: drawn in the system colours, light and dark, and
// drawn again when the user changes them.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/history/ChartStyle.h"
#include "ui/history/HistorySource.h"
#include "ui/history/HistoryWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

// A month of three currencies moving smoothly at their own levels.
class SmoothHistory : public HistorySource {
public:
    double Today() override { return 46371; }  // 2026-12-15
    bool CurrenciesChosen() override { return true; }
    RatesHistory Stored(double firstDay, double lastDay) override
    {
        RatesHistory history;
        // Runs from the newest day back. Day 46371 is a Tuesday and 46371 % 7 is 3, so remainders
        // 0 and 1 are Saturday and Sunday and get no date.
        for (double day = lastDay; day >= firstDay; --day)
            if (static_cast<long>(day) % 7 >= 2)
                history.dates.push_back(day);
        const char* codes[] = {"EUR", "USD", "XAU"};
        const double levels[] = {4.97, 4.30, 601.0};
        for (int c = 0; c < 3; ++c) {
            HistoryColumn column{codes[c], 1, codes[c], {}};
            for (double day : history.dates) {
                // Each currency swings 0.4% about its level, EUR between about 4.9501 and 4.9899.
                // Adding c shifts the phase, so the three curves don't rise and fall together.
                const double value = levels[c] * (1 + 0.004 * std::sin(day / 3.0 + c));
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", value);
                column.cells.push_back(HistoryCell{text, value, 1});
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

// Dispatches this thread's messages for about 300 ms at least. The rounds go on after the queue is
// empty, so that messages posted a little later, such as those of a repaint, are handled too.
void Pump()
{
    MSG message{};
    for (int i = 0; i < 30; ++i) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

// The client area as the screen shows it, bottom row first (a BMP's order), 24 bits a pixel.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits;
    // Rows of a DIB are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16.
    DWORD RowBytes() const { return (static_cast<DWORD>(width) * 3 + 3) & ~3u; }
    // Here y counts from the bottom row. Nothing checks the range, so x must be below width and y
    // below height.
    Color At(int x, int y) const
    {
        const unsigned char* p = &bits[RowBytes() * y + 3 * x];
        // The bytes of a pixel lie in the order blue, green, red, so they are turned round for
        // Color.
        return {p[2], p[1], p[0]};
    }
};

Capture CaptureClient(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // The copy is made from the screen's DC, so the client area's corner is needed in screen
    // coordinates. A window lying over this one would be captured with it.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    Capture capture;
    capture.width = client.right;
    capture.height = client.bottom;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes the bitmap bottom-up, the order that Capture keeps and SaveBmp
    // writes unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), capture.width, capture.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch its calls. The blit has to be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* first = static_cast<const unsigned char*>(bits);
    // The pixels belong to the bitmap and go with it, so they are copied before DeleteObject.
    capture.bits.assign(first, first + capture.RowBytes() * capture.height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

void SaveBmp(const Capture& capture, const std::string& path)
{
    BITMAPINFOHEADER header{sizeof header, capture.width, capture.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(capture.bits.size());
    // A file that can't be opened is passed over: the picture is an extra and doesn't decide the
    // test.
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&header, sizeof header, 1, out);
        std::fwrite(capture.bits.data(), capture.bits.size(), 1, out);
        std::fclose(out);
    }
}

Color FromColorRef(COLORREF c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

TEST(Win32HistoryWindow, DrawnInTheSystemColoursLightAndDarkAndAgainWhenTheyChange)
{
    int argc = 1;
    char name[] = "win32_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    ASSERT_TRUE(toolkit);
    toolkit->SetTitle("Pelivar");
    SmoothHistory source;
    HistoryWindow window(*toolkit, source);
    window.Open();
    HWND shown = FindWindowA(nullptr, "Pelivar - History");
    ASSERT_NE(shown, nullptr);
    // CaptureClient reads the screen, so the window is brought to the front first.
    SetForegroundWindow(shown);
    Pump();

    const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT};
    // SetSysColors changes the colours of the whole session, so the present ones are kept, to be
    // put back at the end. The checks in the loop are EXPECTs, which let the test run on to that
    // point when they fail.
    COLORREF saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = GetSysColor(elements[i]);
    const struct {
        const char* name;
        COLORREF colors[4];
    } looks[] = {
        {"light", {saved[0], saved[1], saved[2], saved[3]}},
        {"dark", {RGB(32, 32, 32), RGB(240, 240, 240), RGB(45, 45, 45), RGB(240, 240, 240)}},
        {"high-contrast", {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 0)}},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        // As the user's choice in the control panel does: every window is told, ours repaints.
        SetSysColors(4, elements, look.colors);
        Pump();
        const Color background = FromColorRef(look.colors[0]);
        // The expected series colour is worked out from the look's own four colours, in the order
        // of elements, and not read back from the window.
        const chart::ChartColors colors(WindowColors{background, FromColorRef(look.colors[1]),
                                                     FromColorRef(look.colors[2]), FromColorRef(look.colors[3])});
        const Capture capture = CaptureClient(shown);
        if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
            SaveBmp(capture, std::string(folder) + "/win32-history-" + look.name + ".bmp");
        int onBackground = 0;
        int series = 0;
        for (int y = 0; y < capture.height; ++y)
            for (int x = 0; x < capture.width; ++x) {
                // Only exact matches count. A pixel of a shade in between adds to neither sum.
                const Color pixel = capture.At(x, y);
                onBackground += pixel == background;
                series += pixel == colors.series;
            }
        EXPECT_GT(onBackground, capture.width * capture.height / 2);
        EXPECT_GT(series, 3 * 150);  // three lines over most of the width
        EXPECT_GE(chart::ContrastRatio(colors.series, background), chart::LineContrast);
    }
    SetSysColors(4, elements, saved);
    Pump();
}

}  // namespace
}  // namespace pelivar
