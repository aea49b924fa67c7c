#pragma once
// OptionsDialog: the options dialog, editing the currency list and the daily refresh time.

#include <string>

#include "ui/ModalResult.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The dialog's caption, written size, controls and their bounds, starting with these values
// (FitOptionsDialog grows it to its texts).
OptionsDialogArgs OptionsDialogLayout(const std::string& currencies, double timeOfDay);

class OptionsDialog {
public:
    explicit OptionsDialog(Toolkit& toolkit);

    // What the dialog shows when opened; after OK, what the user left in it.
    std::string currencies;
    double refreshTime = 0;  // the picker's date-time; only its time of day is edited

    // Gives the picker a new time of day; the picker keeps its own date part.
    void SetTime(double dateTime);
    // Shows the dialog modally; Ok or Cancel (also for Esc and the close box).
    ModalResult ShowModal();
    // True while the dialog is open (tray clicks still run then, and may ask for it again).
    bool Showing() const { return m_showing; }

private:
    Toolkit& m_toolkit;
    bool m_showing = false;
};

}  // namespace pelivar
