#include "platform/qt/QtLaterStarts.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

namespace pelivar {

namespace {

const QString Interface = QStringLiteral("example.dunmarel.Pelivar");
const QString ObjectPath = QStringLiteral("/example/dunmarel/Pelivar");
constexpr int AskTimeout = 3000;    // ms: a running program answers from its event loop
constexpr int StartingTime = 2000;  // ms a program starting at the same moment may take to answer

}  // namespace

QString QtLaterStarts::ServiceName(const std::string& name)
{
    // A bus name's elements allow letters, digits and '_'; the lock's name has a '-'.
    QString element = QString::fromStdString(name);
    element.replace(QLatin1Char('-'), QLatin1Char('_'));
    return Interface + QLatin1Char('.') + element;
}

bool QtLaterStarts::Ask(QDBusConnection bus, const std::string& name)
{
    if (!bus.isConnected())
        return false;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(ServiceName(name), ObjectPath, Interface, QStringLiteral("Show"));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QDBusMessage answer = bus.call(call, QDBus::Block, AskTimeout);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return true;
        // A program that holds the lock but has not taken its name yet is still starting.
        if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            waited.elapsed() >= StartingTime)
            return false;
        QThread::msleep(100);
    }
}

bool QtLaterStarts::Answer(QDBusConnection bus, const std::string& name, std::function<void()> onShow)
{
    m_onShow = std::move(onShow);
    if (!bus.isConnected() || !bus.registerVirtualObject(ObjectPath, this))
        return false;
    if (!bus.registerService(ServiceName(name))) {
        bus.unregisterObject(ObjectPath);
        return false;
    }
    // libdbus tells a lost connection with this local signal (the bus ended or restarted).
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), QCoreApplication::instance(), SLOT(quit()));
    return true;
}

bool QtLaterStarts::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    QDBusConnection bus(connection);
    if (message.interface() != Interface || message.member() != QLatin1String("Show"))
        return bus.send(
            message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method: ") + message.member()));
    if (!message.signature().isEmpty())
        return bus.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Show takes no arguments")));
    // Answered first: showing may open a window, and the later start waits for the answer.
    bus.send(message.createReply());
    if (m_onShow)
        m_onShow();
    return true;
}

QString QtLaterStarts::introspect(const QString&) const
{
    return QStringLiteral(R"xml(<interface name="example.dunmarel.Pelivar">
  <method name="Show"/>
</interface>
)xml");
}

}  // namespace pelivar
