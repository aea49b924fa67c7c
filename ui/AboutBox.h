#pragma once
// AboutBox: the about box with the product, its version and the maker's link.

#include "ui/ModalResult.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The box's caption, written size, panel and labels (FitAboutBox grows it to its texts);
// the link does nothing yet.
AboutBoxArgs AboutBoxLayout();

class AboutBox {
public:
    explicit AboutBox(Toolkit& toolkit);

    // Shows the box modally; the result is always OK.
    ModalResult ShowModal();
    // The link line: opens the maker's web page; the box stays open.
    void LinkClick();
    // True while the box is open.
    bool Showing() const { return m_showing; }

private:
    Toolkit& m_toolkit;
    bool m_showing = false;
};

}  // namespace pelivar
