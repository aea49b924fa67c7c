#include "platform/qt/QtTrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Translation.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/statusnotifier/QtHostPosition.h"

namespace pelivar {

namespace {

// Qt reports both buttons on press: Trigger for the left one, Context for the right one.
TrayMouse ToTrayMouse(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayMouse::LeftButtonDown;
    case QSystemTrayIcon::Context:
        return TrayMouse::RightButtonDown;
    default:
        return TrayMouse::Other;
    }
}

// Where the click happened: the pointer, which a native Wayland client cannot read.
std::optional<Point> PointerPos()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::nullopt;
    const QPoint pos = QCursor::pos();
    return Point{pos.x(), pos.y()};
}

// The program runs on XWayland there: the X pointer stays where it last left an X window.
bool WaylandSession()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

// Where the host says the click was, when that is a screen position.
std::optional<Point> HostPosition(int x, int y)
{
    std::vector<Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    if (!IsScreenPosition({x, y}, screens))
        return std::nullopt;
    return Point{x, y};
}

// The stale mark: an amber disc with a dark border in the lower right quarter of an icon of
// side pixels, over transparency (the overlay) or over base (the tray class's second icon).
QPixmap StaleMarkPixmap(int side, const QIcon& base)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (!base.isNull())
        painter.drawPixmap(0, 0, base.pixmap(side, side));
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal mark = side * 0.55;
    const QRectF disc(side - mark, side - mark, mark - 0.5, mark - 0.5);
    painter.setPen(QPen(QColor(60, 30, 0), side / 16.0));
    painter.setBrush(QColor(255, 176, 0));
    painter.drawEllipse(disc);
    // A clock's two hands: the rates wait for a newer fixing.
    painter.setPen(QPen(QColor(60, 30, 0), side / 12.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = disc.center();
    painter.drawLine(centre, centre - QPointF(0, mark * 0.3));
    painter.drawLine(centre, centre + QPointF(mark * 0.22, 0));
    return pixmap;
}

QIcon StaleMarkIcon(const QIcon& base)
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(StaleMarkPixmap(side, base));
    return icon;
}

}  // namespace

QtTrayIcon::QtTrayIcon(const QIcon& icon) : m_icon(icon) {}

QtTrayIcon::~QtTrayIcon() = default;

// Shown even while no tray is running: Qt docks the icon as soon as one appears, which is
// what a program started with the desktop session needs.
void QtTrayIcon::Add(const std::string& tip)
{
    m_tip = ToQString(tip);
    m_added = true;
    if (!ShowStatusNotifierItem())
        ShowTrayClassIcon();
}

bool QtTrayIcon::ShowStatusNotifierItem()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_item) {
        if (!QtStatusNotifierItem::WatcherRunning(bus))
            return false;
        m_item = std::make_unique<QtStatusNotifierItem>(bus, m_icon,
                                                        [this](bool left, int x, int y) { HostClicked(left, x, y); });
        m_item->SetMenu(m_dbusMenu.get());
        ApplyToItem();
    }
    if (!m_item->Show(m_tip)) {
        m_item.reset();  // the bus refused it: the tray class is left
        return false;
    }
    m_qtIcon.reset();
    return true;
}

void QtTrayIcon::ShowTrayClassIcon()
{
    if (!m_qtIcon) {
        // No setContextMenu: the program runs its refresh check before it opens the menu.
        m_qtIcon = std::make_unique<QSystemTrayIcon>(m_icon);
        QObject::connect(m_qtIcon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            Report(ToTrayMouse(reason), PointerPos());
        });
    }
    if (!m_watcherWatch) {
        // A StatusNotifier tray that starts later takes the icon over (waybar docks no XEmbed icons).
        m_watcherWatch = std::make_unique<QDBusServiceWatcher>(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                               QDBusConnection::sessionBus(),
                                                               QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(m_watcherWatch.get(), &QDBusServiceWatcher::serviceRegistered, m_watcherWatch.get(),
                         [this] { TakeOverByStatusNotifierTray(10); });
    }
    m_qtIcon->setToolTip(TrayClassTip());
    m_qtIcon->setIcon(m_stale ? StaleMarkIcon(m_icon) : m_icon);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fputs(
            "pelivar: no system tray found; the icon appears as soon as one starts "
            "(on GNOME, a StatusNotifier/AppIndicator extension is needed)\n",
            stderr);
    m_qtIcon->show();
}

// The watcher's name comes first, its host a moment later: asked again for a few seconds.
void QtTrayIcon::TakeOverByStatusNotifierTray(int attempts)
{
    if (!m_added || m_item || ShowStatusNotifierItem() || attempts <= 1)
        return;
    QTimer::singleShot(500, m_watcherWatch.get(), [this, attempts] { TakeOverByStatusNotifierTray(attempts - 1); });
}

void QtTrayIcon::SetTip(const std::string& tip)
{
    m_tip = ToQString(tip);
    if (m_item)
        m_item->SetTip(m_tip);
    if (m_qtIcon)
        m_qtIcon->setToolTip(TrayClassTip());
}

QString QtTrayIcon::TrayClassTip() const
{
    return m_tipBody.isEmpty() ? m_tip : m_tip + QLatin1Char('\n') + m_tipBody;
}

void QtTrayIcon::ApplyToItem()
{
    m_item->SetTipBody(m_tipBody);
    m_item->SetLabel(m_label);
    m_item->SetOverlay(m_stale ? StaleMarkIcon(QIcon()) : QIcon());
}

void QtTrayIcon::ShowNotice(const TrayNotice& notice)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (!m_notifications)
        m_notifications = std::make_unique<QtNotifications>(bus, QStringLiteral("pelivar"), [this] {
            if (m_onNoticeClick)
                m_onNoticeClick();
        });
    m_notifications->Show(ToQString(notice.title), ToQString(notice.body), notice.quiet,
                          ToQString(Tr("Show the rates")));
}

void QtTrayIcon::WithdrawNotice()
{
    if (m_notifications)
        m_notifications->Close();
}

void QtTrayIcon::SetOnNoticeClick(std::function<void()> onClick)
{
    m_onNoticeClick = std::move(onClick);
}

void QtTrayIcon::SetTipBody(const std::string& body)
{
    m_tipBody = ToQString(body);
    if (m_item)
        m_item->SetTipBody(m_tipBody);
    if (m_qtIcon)
        m_qtIcon->setToolTip(TrayClassTip());
}

void QtTrayIcon::SetLabel(const std::string& label)
{
    m_label = ToQString(label);
    if (m_item)
        m_item->SetLabel(m_label);
}

void QtTrayIcon::SetStaleMark(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    if (m_item)
        m_item->SetOverlay(m_stale ? StaleMarkIcon(QIcon()) : QIcon());
    if (m_qtIcon)
        m_qtIcon->setIcon(m_stale ? StaleMarkIcon(m_icon) : m_icon);
}

void QtTrayIcon::Remove()
{
    m_added = false;
    if (m_item)
        m_item->Hide();
    if (m_qtIcon)
        m_qtIcon->hide();
}

void QtTrayIcon::SetOnMouse(std::function<void(TrayMouse, std::optional<Point>)> onMouse)
{
    m_onMouse = std::move(onMouse);
}

void QtTrayIcon::SetContextMenu(PopupMenu& menu)
{
    m_menu = &static_cast<QtPopupMenu&>(menu);
    m_dbusMenu = std::make_unique<QtDBusMenu>(
        m_menu->Menu(), [this] { HostMenuOpened(); },
        [this](bool closed) {
            // Rows kept back reach the host before it shows the menu again, or as soon as it is closed.
            m_menu->SetHostShowing(!closed);
            m_menu->ApplyWaitingItems();
        });
}

// The own item shows while a watcher with a host runs (a panel that crashed leaves the item with
// nobody to show it); Qt's class docks into an XEmbed tray.
bool QtTrayIcon::InTray() const
{
    if (!m_added)
        return false;
    if (m_item)
        return QtStatusNotifierItem::WatcherRunning(QDBusConnection::sessionBus());
    return m_qtIcon && QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::Report(TrayMouse event, std::optional<Point> at)
{
    if (m_onMouse)
        m_onMouse(event, at);
}

// On X11 the pointer is where the click was, whatever the host says; on Wayland only the
// host can tell, and only when it speaks in screen coordinates.
void QtTrayIcon::HostClicked(bool left, int x, int y)
{
    std::optional<Point> at = PointerPos();
    if (WaylandSession())
        at = HostPosition(x, y);
    Report(left ? TrayMouse::LeftButtonDown : TrayMouse::RightButtonDown, at);
}

// The host shows the menu itself: the forms' refresh check runs, their Popup is not needed.
void QtTrayIcon::HostMenuOpened()
{
    m_menu->SetHostShowing(true);
    m_menu->IgnorePopups(true);
    Report(TrayMouse::RightButtonDown, WaylandSession() ? std::nullopt : PointerPos());
    m_menu->IgnorePopups(false);
}

}  // namespace pelivar
