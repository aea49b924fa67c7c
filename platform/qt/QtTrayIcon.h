#pragma once
// The program's icon in the notification area: a StatusNotifier item of its own when a
// StatusNotifier host runs, else Qt's tray class (XEmbed).

#include <QDBusServiceWatcher>
#include <QIcon>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/statusnotifier/QtDBusMenu.h"
#include "platform/qt/statusnotifier/QtNotifications.h"
#include "platform/qt/QtPopupMenu.h"
#include "platform/qt/statusnotifier/QtStatusNotifierItem.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtTrayIcon : public TrayIcon {
public:
    explicit QtTrayIcon(const QIcon& icon);
    ~QtTrayIcon() override;

    void Add(const std::string& tip) override;
    void SetTip(const std::string& tip) override;
    void Remove() override;
    void SetOnMouse(std::function<void(TrayMouse, std::optional<Point>)> onMouse) override;
    void SetContextMenu(PopupMenu& menu) override;
    bool InTray() const override;
    void ShowNotice(const TrayNotice& notice) override;
    void WithdrawNotice() override;
    void SetOnNoticeClick(std::function<void()> onClick) override;
    void SetTipBody(const std::string& body) override;
    void SetLabel(const std::string& label) override;
    void SetStaleMark(bool stale) override;

private:
    bool ShowStatusNotifierItem();
    void ShowTrayClassIcon();
    void TakeOverByStatusNotifierTray(int attempts);
    void Report(TrayMouse event, std::optional<Point> at);
    void HostClicked(bool left, int x, int y);
    void HostMenuOpened();
    // The tray class's tip: its one tooltip holds the body too.
    QString TrayClassTip() const;
    // The item's parts beyond its icon and tip, given again to an item made anew.
    void ApplyToItem();

    QIcon m_icon;
    QString m_tip;
    QString m_tipBody;
    QString m_label;
    bool m_stale = false;
    std::function<void()> m_onNoticeClick;
    std::unique_ptr<QtNotifications> m_notifications;
    QtPopupMenu* m_menu = nullptr;
    std::unique_ptr<QtDBusMenu> m_dbusMenu;
    // One of the two: the own item while a StatusNotifier watcher runs, else Qt's class.
    std::unique_ptr<QtStatusNotifierItem> m_item;
    std::unique_ptr<QSystemTrayIcon> m_qtIcon;
    std::unique_ptr<QDBusServiceWatcher> m_watcherWatch;
    bool m_added = false;
    std::function<void(TrayMouse, std::optional<Point>)> m_onMouse;
};

}  // namespace pelivar
