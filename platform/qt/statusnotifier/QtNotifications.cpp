#include "platform/qt/statusnotifier/QtNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace pelivar {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notice itself invokes; "show" is the button beside it.
const QString DefaultAction = QStringLiteral("default");
const QString ShowAction = QStringLiteral("show");
// The urgency hint's bytes.
constexpr unsigned char LowUrgency = 0;
constexpr unsigned char NormalUrgency = 1;

}  // namespace

QtNotifications::QtNotifications(QDBusConnection bus, QString desktopEntry, std::function<void()> onClick)
    : m_bus(std::move(bus)), m_desktopEntry(std::move(desktopEntry)), m_onClick(std::move(onClick))
{
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(NotificationClosed(uint, uint)));
}

void QtNotifications::Show(const QString& title, const QString& body, bool quiet, const QString& buttonText)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints = {
        {QStringLiteral("desktop-entry"), m_desktopEntry},
        {QStringLiteral("suppress-sound"), true},
        {QStringLiteral("urgency"), QVariant::fromValue(quiet ? LowUrgency : NormalUrgency)},
    };
    // The server's own time-out: GNOME ignores one anyway, and a notice nobody saw should wait.
    const int serversTimeout = -1;
    call << QCoreApplication::applicationName() << m_shown << m_desktopEntry << title << body
         << QStringList{DefaultAction, buttonText, ShowAction, buttonText} << hints << serversTimeout;
    const unsigned sent = ++m_sent;
    m_closeWhenShown = false;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sent](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        // No server or a refusal: nothing is up, and the program goes on.
        m_answered = std::max(m_answered, sent);
        if (sent != m_sent)
            return;
        m_shown = reply.isError() ? 0 : reply.value();
        if (std::exchange(m_closeWhenShown, false))
            Close();
    });
}

void QtNotifications::Close()
{
    // Withdrawn before the server answered: closed as soon as its id is known.
    m_closeWhenShown = m_shown == 0 && m_sent > m_answered;
    if (m_shown == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << m_shown;
    m_shown = 0;
    m_bus.send(call);
}

void QtNotifications::ActionInvoked(uint id, const QString& action)
{
    // Servers may tell every client of every notice's actions: only ours count.
    if (id == 0 || id != m_shown || (action != DefaultAction && action != ShowAction))
        return;
    if (m_onClick)
        m_onClick();
}

void QtNotifications::NotificationClosed(uint id, uint)
{
    if (id != 0 && id == m_shown)
        m_shown = 0;
}

}  // namespace pelivar
