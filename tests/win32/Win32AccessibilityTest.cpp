// What a Windows screen reader (NVDA, Narrator) reads, through MSAA as it asks
// (AccessibleObjectFromWindow, IAccessible): the Invoice rate window's controls named by their
// labels and the Copy buttons by what they copy, the History window's drawn parts with their
// names, roles, states and values; and the keys that work them: Tab, Space, Esc.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "platform/win32/Win32Com.h"
#include "platform/win32/Win32FormWindow.h"
#include "platform/win32/Win32Text.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"
#include "ui/InvoiceRateWindow.h"
#include "ui/history/HistoryWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

using test::Day;

// Two fixings of three currencies: 9 and 14 April 2026.
class TwoFixings : public HistorySource {
public:
    explicit TwoFixings(double today = 0) : m_today(today) {}
    double Today() override { return m_today; }
    RatesHistory Stored(double, double) override
    {
        RatesHistory history;
        history.dates = {static_cast<double>(Day(2026, 4, 14)), static_cast<double>(Day(2026, 4, 9))};
        history.columns = {
            {"EUR", 1, "EUR", {HistoryCell{"5.0970", 5.097, 1}, HistoryCell{"5.0960", 5.096, 1}}},
            {"USD", 1, "USD", {HistoryCell{"4.3780", 4.378, 1}, HistoryCell{"4.3800", 4.38, 1}}},
            {"HUF", 100, "100 HUF", {HistoryCell{"1.3410", 1.341, 100}, HistoryCell{"1.3420", 1.342, 100}}},
        };
        return history;
    }
    bool CurrenciesChosen() override { return true; }
    std::string Currencies() override { return "EUR,HUF,USD"; }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        return [] { return HistoryFetch{}; };
    }

private:
    double m_today;
};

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

std::unique_ptr<Toolkit> Kit()
{
    int argc = 1;
    static char name[] = "win32_tests";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<Toolkit> toolkit = MakeToolkit(argc, argv);
    if (toolkit)
        toolkit->SetTitle("Pelivar");
    return toolkit;
}

ComPtr<IAccessible> ObjectOf(HWND window)
{
    ComPtr<IAccessible> object;
    EXPECT_EQ(
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), object.OutVoid()),
        S_OK);
    return object;
}

VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::string NameOf(IAccessible* object, long id = CHILDID_SELF)
{
    Bstr name;
    if (!object || object->get_accName(Child(id), name.Out()) != S_OK || !name.Get())
        return "";
    return NarrowText(name.Get());
}

std::string ValueOf(IAccessible* object, long id)
{
    Bstr value;
    if (!object || object->get_accValue(Child(id), value.Out()) != S_OK || !value.Get())
        return "";
    return NarrowText(value.Get());
}

long NumberOf(IAccessible* object, long id, bool state)
{
    VARIANT result;
    VariantInit(&result);
    const HRESULT got = state ? object->get_accState(Child(id), &result) : object->get_accRole(Child(id), &result);
    return got == S_OK && result.vt == VT_I4 ? result.lVal : -1;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return NarrowText(text);
}

TEST(Win32Accessibility, TheInvoiceRateWindowsControlsAreNamedAndWorkedByKeys)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::unique_ptr<Toolkit> toolkit = Kit();
    ASSERT_TRUE(toolkit);
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    TwoFixings source;
    InvoiceRateWindow window(*toolkit, source, clock);
    window.Open();
    window.ChooseDay(Day(2026, 4, 14));
    HWND form = FindWindowA("PelivarFormWindow", "Pelivar - Invoice rate");
    ASSERT_NE(form, nullptr);
    Pump();

    std::vector<std::string> names;
    HWND firstCopy = nullptr;
    for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const std::string kind = ClassOf(control);
        if (kind == "Static")
            continue;
        ComPtr<IAccessible> object = ObjectOf(control);
        names.push_back(kind + ": " + NameOf(object.Get()));
        if (!firstCopy && TextOf(control) == "Copy")
            firstCopy = control;
        // The system's own object answers the rest: an edit box stays an editable text.
        if (kind == "Edit") {
            EXPECT_EQ(NumberOf(object.Get(), CHILDID_SELF, false), ROLE_SYSTEM_TEXT);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Button: Copy 100 HUF 1,3420", "Button: Copy EUR 5,0960",
                                        "Button: Copy USD 4,3800", "Button: Copy as text", "Button: Today",
                                        "Button: Tomorrow", "ComboBox: Currency", "ComboBox: Rule", "Edit: Amount",
                                        "Edit: VAT rate", std::string(DATETIMEPICK_CLASSA) + ": Invoice date"}));

    // Space on the focused Copy button copies, as a click does.
    ASSERT_NE(firstCopy, nullptr);
    SetFocus(firstCopy);
    SendMessageA(firstCopy, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(firstCopy, WM_KEYUP, VK_SPACE, 0xC0000001);
    Pump();
    EXPECT_EQ(TextOf(firstCopy), "Copied");
    // Esc closes the window, which has no cancel button.
    MSG escape{firstCopy, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(Win32FormWindow::TakeDialogKey(escape));
    EXPECT_FALSE(IsWindowVisible(form));
    CoUninitialize();
}

TEST(Win32Accessibility, TheHistoryWindowsDrawnPartsAreReadAndReachedByKeys)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::unique_ptr<Toolkit> toolkit = Kit();
    ASSERT_TRUE(toolkit);
    TwoFixings source(static_cast<double>(Day(2026, 4, 16)));
    HistoryWindow window(*toolkit, source);
    window.Open();
    HWND shown = FindWindowA("PelivarDrawnWindow", "Pelivar - History");
    ASSERT_NE(shown, nullptr);
    Pump();
    SetFocus(shown);
    Pump();

    ComPtr<IAccessible> object = ObjectOf(shown);
    ASSERT_TRUE(object);
    EXPECT_EQ(NameOf(object.Get()), "Pelivar - History");
    long count = 0;
    ASSERT_EQ(object->get_accChildCount(&count), S_OK);
    std::vector<std::string> parts;
    for (long id = 1; id <= count; ++id)
        parts.push_back(NameOf(object.Get(), id));
    EXPECT_EQ(parts, (std::vector<std::string>{"1 month", "3 months", "1 year", "5 years", "EUR, 1 month",
                                               "USD, 1 month", "100 HUF, 1 month"}));
    EXPECT_EQ(NumberOf(object.Get(), 1, false), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_TRUE(NumberOf(object.Get(), 1, true) & STATE_SYSTEM_PRESSED);
    EXPECT_FALSE(NumberOf(object.Get(), 2, true) & STATE_SYSTEM_PRESSED);
    EXPECT_EQ(NumberOf(object.Get(), 5, false), ROLE_SYSTEM_CHART);
    EXPECT_EQ(ValueOf(object.Get(), 5),
              "EUR, 1 month: 5.0970 on 2026-04-14, up 0.0010 (0.02 %); low 5.0960, high 5.0970");
    EXPECT_EQ(ValueOf(object.Get(), 6),
              "USD, 1 month: 4.3780 on 2026-04-14, down 0.0020 (0.05 %); low 4.3780, high 4.3800");

    // The keys: the focus starts on the chosen range and Tab moves it; Y chooses a year; Esc closes.
    const auto focus = [&] {
        VARIANT focused;
        VariantInit(&focused);
        return object->get_accFocus(&focused) == S_OK && focused.vt == VT_I4 ? focused.lVal : -1L;
    };
    EXPECT_EQ(focus(), 1);
    SendMessageA(shown, WM_KEYDOWN, VK_TAB, 0);
    Pump();
    EXPECT_EQ(focus(), 2);
    SendMessageA(shown, WM_KEYDOWN, VK_SPACE, 0);
    Pump();
    EXPECT_EQ(window.Range(), HistoryRange::ThreeMonths);
    SendMessageA(shown, WM_CHAR, 'y', 0);
    Pump();
    EXPECT_EQ(window.Range(), HistoryRange::OneYear);
    EXPECT_TRUE(NumberOf(object.Get(), 3, true) & STATE_SYSTEM_PRESSED);
    EXPECT_EQ(NameOf(object.Get(), 5), "EUR, 1 year");
    SendMessageA(shown, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindowVisible(shown));
    CoUninitialize();
}

}  // namespace
}  // namespace pelivar
