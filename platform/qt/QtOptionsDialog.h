#pragma once
// The options dialog: the currency list and the daily refresh time.

#include <QDialog>

#include "ui/toolkit/Toolkit.h"

class QLineEdit;
class QTimeEdit;

namespace pelivar {

class QtOptionsDialog : public QDialog {
public:
    explicit QtOptionsDialog(const OptionsDialogArgs& args);

    // Shows the dialog until OK, Cancel, Esc or the close box.
    OptionsDialogResult Run();

private:
    QLineEdit* m_currencies;
    QTimeEdit* m_time;
};

}  // namespace pelivar
