#pragma once
// The tray menu, opened by the program itself at the pointer (or drawn by a StatusNotifier host).

#include <QMenu>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtPopupMenu : public PopupMenu {
public:
    void SetItems(std::vector<MenuItem> items) override;
    void Popup(Point at) override;

    QMenu& Menu() { return m_menu; }
    // While a tray host opens its own copy of the menu, the program's Popup does nothing.
    void IgnorePopups(bool ignore) { m_ignorePopups = ignore; }

private:
    QMenu m_menu;
    bool m_ignorePopups = false;
};

}  // namespace pelivar
