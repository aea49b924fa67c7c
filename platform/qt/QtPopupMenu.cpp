#include "QtPopupMenu.h"

#include "QtConvert.h"

namespace pelivar {

void QtPopupMenu::SetItems(std::vector<MenuItem> items)
{
    m_menu.clear();
    for (MenuItem& item : items) {
        QAction* action = m_menu.addAction(ToQString(item.caption));
        QObject::connect(action, &QAction::triggered, [onClick = std::move(item.onClick)] {
            if (onClick)
                onClick();
        });
    }
}

void QtPopupMenu::Popup(Point at)
{
    m_menu.popup(QPoint(at.x, at.y));
}

}  // namespace pelivar
