#pragma once
// The about box: product name, version, copyright and the maker's link on a panel.

#include <QDialog>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtAboutBox : public QDialog {
public:
    explicit QtAboutBox(const AboutBoxArgs& args);

    // Shows the box until OK, Enter, Esc or the close box.
    void Run();
};

}  // namespace pelivar
