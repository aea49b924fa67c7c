#pragma once
// TOptionDlg: the options dialog, editing the currency list and the daily refresh time.

#include <string>

#include "toolkit/Toolkit.h"

namespace pelivar {

// Results of a modal window.
enum ModalResult { mrOk = 1, mrCancel = 2 };

// The dialog's caption, written size, controls and their bounds, starting with these values
// (FitOptionsDialog grows it to its texts).
OptionsDialogArgs OptionsDialogLayout(const std::string& currencies, double timeOfDay);

class TOptionDlg {
public:
    explicit TOptionDlg(Toolkit& toolkit);

    // What the dialog shows when opened; after OK, what the user left in it.
    std::string txtCursVal;
    double dtpTime = 0;  // the picker's date-time; only its time of day is edited

    // Gives the picker a new time of day; the picker keeps its own date part.
    void SetTime(double dateTime);
    // Shows the dialog modally; mrOk or mrCancel (also for Esc and the close box).
    int ShowModal();
    // True while the dialog is open (tray clicks still run then, and may ask for it again).
    bool Showing() const { return m_showing; }

private:
    Toolkit& m_toolkit;
    bool m_showing = false;
};

}  // namespace pelivar
