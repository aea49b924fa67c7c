#pragma once
// The tray menu, opened by the program itself at the pointer (or drawn by a StatusNotifier host).

#include <QMenu>

#include <optional>
#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtPopupMenu : public PopupMenu {
public:
    // New rows of the same shape (as many, the separators where they were) change the open
    // menu's captions in place, keeping the rows (and the ids a host knows them by); rows of
    // another shape wait for its next opening, as a menu that grows under the pointer leaves the
    // screen (Plasma) and one Qt refills closes.
    void SetItems(std::vector<MenuItem> items) override;
    void Popup(Point at) override;

    QMenu& Menu() { return m_menu; }
    // While a tray host opens its own copy of the menu, the program's Popup does nothing.
    void IgnorePopups(bool ignore) { m_ignorePopups = ignore; }
    // Whether a tray host may be showing its copy: from its opening until it says "closed" (hosts
    // that never say so count as showing until their next opening).
    void SetHostShowing(bool showing) { m_hostShowing = showing; }
    // The rows kept back, put in place as a menu opens (the program's Popup, a host's about-to-show).
    void ApplyWaitingItems();

private:
    void Place(std::vector<MenuItem> items);
    void Rebuild(std::vector<MenuItem> items);
    void Connect(std::vector<MenuItem>& items);

    QMenu m_menu;
    bool m_ignorePopups = false;
    bool m_hostShowing = false;
    std::optional<std::vector<MenuItem>> m_waiting;
};

}  // namespace pelivar
