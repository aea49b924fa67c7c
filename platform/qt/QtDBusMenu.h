#pragma once
// The program's menu as a com.canonical.dbusmenu object, for tray hosts that draw the menu
// themselves. Item 0 is the root; the menu's actions are items 1, 2, ... in order.

#include <QDBusVirtualObject>
#include <QMenu>

#include <functional>

#include "QtDBusTypes.h"

namespace pelivar {

class QtDBusMenu : public QDBusVirtualObject {
public:
    // onAboutToShow runs when the host is about to show the menu, before it reads the items.
    QtDBusMenu(QMenu& menu, std::function<void()> onAboutToShow);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage Answer(const QDBusMessage& message);
    static QVariantMap MenuProperties();
    DBusMenuLayoutItem Layout(int id, int depth) const;
    QVariantMap ItemProperties(int id) const;
    QAction* ActionOf(int id) const;
    void AboutToShow(int id);
    void RunEvent(int id, const QString& event);

    QMenu& m_menu;
    std::function<void()> m_onAboutToShow;
    bool m_hostSendsAboutToShow = false;
};

}  // namespace pelivar
