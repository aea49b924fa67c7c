#include "QtPopupMenu.h"

#include "QtConvert.h"

namespace pelivar {

void QtPopupMenu::SetItems(std::vector<MenuItem> items)
{
    m_menu.clear();
    for (MenuItem& item : items) {
        QAction* action = m_menu.addAction(ToQString(item.caption));
        // Queued: the command (often a modal dialog) runs once the menu has finished closing.
        // Run inside the menu's own handling, a tray click during the dialog could open the
        // menu again only for the unwinding menu code to close it at once.
        QObject::connect(action, &QAction::triggered, &m_menu, [onClick = std::move(item.onClick)] {
            if (onClick)
                onClick();
        }, Qt::QueuedConnection);
    }
}

void QtPopupMenu::Popup(Point at)
{
    if (m_ignorePopups)
        return;
    m_menu.popup(QPoint(at.x, at.y));
}

}  // namespace pelivar
