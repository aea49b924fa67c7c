/*
 * Runs the options dialog modally, filling it from m_args and returning what the user entered.
 * ShowModal passes its object to DialogProc, which calls Initialise once the controls exist and,
 * on OK, calls Accept before ending the dialog. m_result carries the answer: it is cleared before
 * the dialog opens and filled only by Accept, so a cancelled dialog, or one that could not be
 * opened, returns it cleared.
 */
#include "platform/win32/Win32OptionsDialog.h"

#include <commctrl.h>

#include <memory>

#include "engine/DateTime.h"
#include "platform/win32/Win32DialogLayout.h"
#include "platform/win32/Win32ResourceIds.h"

namespace pelivar {

OptionsDialogResult Win32OptionsDialog::ShowModal()
{
    m_result = {};
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_OPTIONS), m_app.Handle(), DialogProc,
                    reinterpret_cast<LPARAM>(this));
    // DialogBoxParamA returns only when the dialog is gone, so the layout lasts as long as the
    // dialog's window.
    m_layout.reset();
    return m_result;
}

void Win32OptionsDialog::Initialise(HWND dialog)
{
    m_layout = std::make_unique<Win32DialogLayout>(dialog);
    Win32DialogLayout& layout = *m_layout;
    layout.UseSystemFont();
    layout.Frame(m_args.caption, m_args.clientSize);
    layout.Place(IDC_BEVEL, m_args.bevel);
    layout.PlaceLabel(IDC_CURRENCIES_LABEL, m_args.currenciesLabel.text, m_args.currenciesLabel.bounds);
    layout.PlaceLabel(IDC_TIME_LABEL, m_args.timeLabel.text, m_args.timeLabel.bounds);
    layout.Place(IDC_CURRENCIES, m_args.currenciesEdit);
    layout.Place(IDC_TIME, m_args.timePicker);
    layout.Place(IDOK, m_args.okButton);
    layout.Place(IDCANCEL, m_args.cancelButton);
    SetDlgItemTextA(dialog, IDC_CURRENCIES, m_args.currencies.c_str());

    // The picker keeps today's date; only its time of day is set and read.
    SYSTEMTIME time{};
    GetLocalTime(&time);
    // For example, 49530 seconds give 13:45:30: 49530 / 60 is 825 minutes, and 825 % 60 is 45.
    const int seconds = SecondOfDay(m_args.timeOfDay);
    time.wHour = static_cast<WORD>(seconds / 3600);
    time.wMinute = static_cast<WORD>(seconds / 60 % 60);
    time.wSecond = static_cast<WORD>(seconds % 60);
    time.wMilliseconds = 0;
    SendDlgItemMessageA(dialog, IDC_TIME, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

void Win32OptionsDialog::Accept(HWND dialog)
{
    HWND edit = GetDlgItem(dialog, IDC_CURRENCIES);
    int length = GetWindowTextLengthA(edit);
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    GetWindowTextA(edit, text.get(), length + 1);
    m_result.currencies = text.get();
    SYSTEMTIME time{};
    // The time goes back as a fraction of a day: 18:00:00 is 64800 / 86400.0 = 0.75. Without a
    // valid time in the picker, the one from m_args is returned unchanged.
    if (SendDlgItemMessageA(dialog, IDC_TIME, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID)
        m_result.timeOfDay = (time.wHour * 3600 + time.wMinute * 60 + time.wSecond) / 86400.0;
    else
        m_result.timeOfDay = m_args.timeOfDay;
    m_result.ok = true;
}

INT_PTR CALLBACK Win32OptionsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<Win32OptionsDialog*>(lParam)->Initialise(dialog);
        // TRUE lets the system give the focus to the first control.
        return TRUE;
    }
    auto* self = reinterpret_cast<Win32OptionsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Messages sent before WM_INITDIALOG find no object stored yet.
    if (!self || message != WM_COMMAND)
        return FALSE;
    // Enter is OK, Esc and the close box are Cancel.
    switch (LOWORD(wParam)) {
    case IDOK:
        self->Accept(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace pelivar
