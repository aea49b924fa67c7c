#pragma once
// The program's icon as an org.kde.StatusNotifierItem of its own (xfce4-panel, waybar, KDE
// Plasma, GNOME's AppIndicator extension). Unlike Qt's tray class it keeps the positions the
// host reports with Activate(x, y) and ContextMenu(x, y), and it exports the menu as a D-Bus menu.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QIcon>

#include <functional>
#include <memory>

#include "platform/qt/statusnotifier/QtDBusInterface.h"
#include "platform/qt/statusnotifier/QtDBusMenu.h"

namespace pelivar {

class QtStatusNotifierItem : public QDBusVirtualObject {
public:
    // A click as the host reports it: the button and the position it gives.
    using OnClick = std::function<void(bool left, int x, int y)>;

    // True when a StatusNotifier watcher runs on the bus (and a host is there).
    static bool WatcherRunning(QDBusConnection bus);

    // On the session bus in the program, on a private bus in the tests.
    QtStatusNotifierItem(QDBusConnection bus, const QIcon& icon, OnClick onClick);
    ~QtStatusNotifierItem() override;

    // Exported with the item from the next Show on; the menu must outlive the item.
    void SetMenu(QtDBusMenu* menu);
    // Registers the item with the watcher (again after a watcher restart) under the
    // connection's unique name; the well-known name org.kde.StatusNotifierItem-<pid>-<n> is
    // held beside it for tools that look items up by name. False when the bus refuses them.
    bool Show(const QString& tip);
    void SetTip(const QString& tip);
    // The tooltip's body under the tip, plain text; hosts that read it as markup (waybar,
    // xfce4-panel) get it escaped.
    void SetTipBody(const QString& body);
    // The text beside the icon (XAyatanaLabel, shown by GNOME's AppIndicator extension).
    void SetLabel(const QString& label);
    // The overlay drawn over the icon; an empty icon for none.
    void SetOverlay(const QIcon& overlay);
    void Hide();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QVariantMap Properties() const;
    // org.kde.StatusNotifierItem: what hosts may call, and what they are told they may.
    DBusInterface Interface();
    void RegisterWithWatcher();
    void Signal(const QString& name, const QList<QVariant>& arguments = {});

    QDBusConnection m_bus;
    QIcon m_icon;
    OnClick m_onClick;
    QtDBusMenu* m_menu = nullptr;
    QString m_serviceName;
    QString m_tip;
    QString m_tipBody;
    QString m_label;
    QIcon m_overlay;
    bool m_shown = false;
    std::unique_ptr<QDBusServiceWatcher> m_watcherWatch;
    DBusInterface m_interface;
};

}  // namespace pelivar
