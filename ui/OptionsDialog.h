#pragma once
// OptionsDialog: the options dialog, editing the currency list, the daily refresh time, the
// notices, the alerts and the rate shown in GNOME's top bar.

#include <memory>
#include <string>

#include "ui/ModalResult.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class OptionsDialog {
public:
    explicit OptionsDialog(Toolkit& toolkit);
    ~OptionsDialog();

    // What the dialog shows when opened; after OK, what the user left in it.
    std::string currencies;
    double refreshTime = 0;  // the picker's date-time; only its time of day is edited
    bool notify = false;
    std::string thresholds;      // as the setting keeps them: "EUR>5.10;USD<4.30"
    std::string topBarCurrency;  // "" for none

    // Gives the picker a new time of day; the picker keeps its own date part.
    void SetTime(double dateTime);
    // Shows the dialog modally, centred on the screen; Ok or Cancel (also for Esc and the close
    // box). Tray clicks still run while it is open and may ask for it again: the open one then
    // comes to the front and this returns Cancel at once.
    ModalResult ShowModal();

private:
    struct Controls;
    void Layout(Controls& controls) const;

    Toolkit& m_toolkit;
    // The window while it is open: each opening makes it afresh, from the values in force.
    std::unique_ptr<FormWindow> m_window;
};

}  // namespace pelivar
