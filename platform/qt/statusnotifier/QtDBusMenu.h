#pragma once
// The program's menu as a com.canonical.dbusmenu object, for tray hosts that draw the menu
// themselves. Item 0 is the root; each of the menu's actions gets an id of its own the first
// time a host sees it, never reused, so a host's click on a row that has since gone is refused
// rather than run on the row now in its place. A change of the rows is announced with
// LayoutUpdated.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMenu>

#include <functional>
#include <optional>

#include "platform/qt/statusnotifier/QtDBusInterface.h"
#include "platform/qt/statusnotifier/QtDBusTypes.h"

namespace pelivar {

class QtDBusMenu : public QDBusVirtualObject {
public:
    // onOpened runs when the host has opened the menu; rows it changes reach the host at once
    // (LayoutUpdated). onShowOrClose runs as a host is about to show the menu, before it is told
    // whether the rows changed (false), and when it says it closed it (true).
    QtDBusMenu(QMenu& menu, std::function<void()> onOpened, std::function<void(bool closed)> onShowOrClose = {});

    // Where LayoutUpdated goes; set before the object is exported.
    void Publish(const QDBusConnection& bus, const QString& path);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // com.canonical.dbusmenu: what hosts may call, the step answering each, and what they are
    // told they may call.
    DBusInterface Interface();
    QDBusMessage GetLayout(const QDBusMessage& message);
    QDBusMessage GetGroupProperties(const QDBusMessage& message);
    QDBusMessage GetProperty(const QDBusMessage& message);
    QDBusMessage Event(const QDBusMessage& message);
    QDBusMessage EventGroup(const QDBusMessage& message);
    QDBusMessage AboutToShow(const QDBusMessage& message);
    QDBusMessage AboutToShowGroup(const QDBusMessage& message);
    static QVariantMap MenuProperties();
    DBusMenuLayoutItem Layout(int id, int depth) const;
    QVariantMap ItemProperties(int id) const;
    QAction* ActionOf(int id) const;
    int IdOf(QAction* action) const;
    QString LayoutSummary() const;
    // Announces a changed layout; true when it changed since the last look.
    bool CheckLayout();
    bool ItemExists(int id) const;
    static QDBusMessage NoSuchItem(const QDBusMessage& message, int id);
    void RunEvent(int id, const QString& event);
    void Opened(bool askedAsGroup);

    QMenu& m_menu;
    std::function<void()> m_onOpened;
    std::function<void(bool closed)> m_onShowOrClose;
    bool m_openedByGroup = false;
    uint m_revision = 1;
    mutable int m_lastId = 0;
    QString m_layoutSeen;
    bool m_checkQueued = false;
    std::optional<QDBusConnection> m_bus;
    QString m_path;
    DBusInterface m_interface;
};

}  // namespace pelivar
