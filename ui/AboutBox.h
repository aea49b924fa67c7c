#pragma once
// AboutBox: the about box with the product, its version and the maker's link.

#include <memory>

#include "ui/ModalResult.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class AboutBox {
public:
    explicit AboutBox(Toolkit& toolkit);
    ~AboutBox();

    // Shows the box modally, centred on the screen; the result is always OK. One already open
    // comes to the front and this returns at once.
    ModalResult ShowModal();
    // The link line: opens the maker's web page; the box stays open.
    void LinkClick();

private:
    Toolkit& m_toolkit;
    // The box while it is open.
    std::unique_ptr<FormWindow> m_window;
};

}  // namespace pelivar
