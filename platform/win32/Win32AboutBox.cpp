#include "platform/win32/Win32AboutBox.h"

#include "platform/win32/Win32ResourceIds.h"

namespace pelivar {

void Win32AboutBox::ShowModal()
{
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), m_app.Handle(), DialogProc,
                    reinterpret_cast<LPARAM>(this));
    // The fonts go with the box.
    m_layout.reset();
}

void Win32AboutBox::Initialise(HWND dialog)
{
    m_layout = std::make_unique<Win32DialogLayout>(dialog);
    Win32DialogLayout& layout = *m_layout;
    layout.Frame(m_args.caption, m_args.clientSize);
    layout.Place(IDC_PANEL, m_args.panel);
    // The labels' bounds count from the panel's corner.
    const Point panel{m_args.panel.left, m_args.panel.top};
    const struct {
        int id;
        const DialogLabel& label;
    } labels[] = {
        {IDC_PRODUCT_NAME, m_args.productName},
        {IDC_VERSION, m_args.version},
        {IDC_COPYRIGHT, m_args.copyright},
        {IDC_LINK, m_args.link},
    };
    for (const auto& entry : labels) {
        // The labels are a centred column: each text centred in its bounds, which may be wider
        // than the text (the product name's are).
        HWND label = GetDlgItem(dialog, entry.id);
        SetWindowLongPtrA(label, GWL_STYLE, (GetWindowLongPtrA(label, GWL_STYLE) & ~SS_TYPEMASK) | SS_CENTER);
        Font font = entry.label.font;
        // The link looks like one: underlined, in a link's blue (WM_CTLCOLORSTATIC).
        font.underline = font.underline || entry.id == IDC_LINK;
        layout.SetFont(entry.id, font);
        layout.PlaceLabel(entry.id, entry.label.text, entry.label.bounds, panel);
    }
    layout.Place(IDOK, m_args.okButton);
    layout.SetFont(IDOK, m_args.font);
    AddTooltip(dialog, GetDlgItem(dialog, IDC_LINK), m_args.linkHint);
}

INT_PTR CALLBACK Win32AboutBox::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<Win32AboutBox*>(lParam)->Initialise(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<Win32AboutBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!self)
        return FALSE;
    switch (message) {
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_LINK)) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Windows' own link blue: the system's "hot-tracking" colour is a light grey in
            // some themes (Wine's), which would hide the link.
            SetTextColor(dc, RGB(0, 102, 204));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return FALSE;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == GetDlgItem(dialog, IDC_LINK)) {
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_LINK && HIWORD(wParam) == STN_CLICKED) {
            self->m_app.Call(self->m_args.onLinkClick);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace pelivar
