#pragma once
// The tray menu, opened by the program itself at the pointer (or drawn by a StatusNotifier host).

#include <QMenu>

#include <optional>
#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtPopupMenu : public PopupMenu {
public:
    // New rows of the same shape (as many, the separators where they were) change the shown
    // rows' captions in place; rows of another shape wait while the menu may be showing, as a
    // menu that grows or shrinks under the pointer leaves the screen or closes.
    void SetItems(std::vector<MenuItem> items) override;
    void Popup(Point at) override;

    QMenu& Menu() { return m_menu; }
    // While a tray host opens its own copy of the menu, the program's Popup does nothing.
    void IgnorePopups(bool ignore) { m_ignorePopups = ignore; }
    // Whether a tray host draws the menu: it may then be showing at any time, as the program
    // cannot tell when the host closes it.
    void SetHostDrawn(bool hostDrawn) { m_hostDrawn = hostDrawn; }
    // The rows kept back, put in place as a menu opens (the program's Popup, a host's about-to-show).
    void ApplyWaitingItems();

private:
    void Rebuild(std::vector<MenuItem> items);
    void Connect(std::vector<MenuItem>& items);

    QMenu m_menu;
    bool m_ignorePopups = false;
    bool m_hostDrawn = false;
    std::optional<std::vector<MenuItem>> m_waiting;
};

}  // namespace pelivar
