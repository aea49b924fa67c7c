#include "QtTrayIcon.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstdio>

#include "QtConvert.h"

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
std::optional<Point> ClickPosition()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::nullopt;
    const QPoint pos = QCursor::pos();
    return Point{pos.x(), pos.y()};
}

}  // namespace

// No setContextMenu: the program must run its refresh check before it opens the menu.
QtTrayIcon::QtTrayIcon(const QIcon& icon) : m_icon(icon)
{
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (m_onMouse)
            m_onMouse(ToTrayMouse(reason), ClickPosition());
    });
}

// Shown even while no tray is running: Qt docks the icon as soon as one appears, which is
// what a program started with the desktop session needs.
void QtTrayIcon::Add(const std::string& tip)
{
    m_icon.setToolTip(ToQString(tip));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fputs("pelivar: no system tray found; the icon appears as soon as one starts "
                   "(on GNOME, a StatusNotifier/AppIndicator extension is needed)\n",
                   stderr);
    m_icon.show();
}

void QtTrayIcon::SetTip(const std::string& tip)
{
    m_icon.setToolTip(ToQString(tip));
}

void QtTrayIcon::Remove()
{
    m_icon.hide();
}

void QtTrayIcon::SetOnMouse(std::function<void(TrayMouse, std::optional<Point>)> onMouse)
{
    m_onMouse = std::move(onMouse);
}

}  // namespace pelivar
