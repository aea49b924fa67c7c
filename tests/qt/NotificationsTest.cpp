// The notices' client against a notification server played by the test on a private bus
// (dbus-daemon): what Notify carries, the replacing, the withdrawal, the clicks that count,
// and a bus without a server.

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>

#include <signal.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt/statusnotifier/QtNotifications.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

// Serves both as the bus name the server takes and as the interface of the signals it sends.
const QString ServerService = QStringLiteral("org.freedesktop.Notifications");
// A session bus that starts nothing on demand: a notification server installed on the machine
// (Plasma's, say) would otherwise be started for the program's first notice, and answer it late.
const char* const BusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
const QString ServerPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server that records each Notify and CloseNotification and answers as GNOME
// Shell does: a replaced notice keeps its id while it is up, a closed one is told closed. On a
// thread of its own, as a server in another process.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    // The first eight fields follow the order of Notify's arguments, as the braces in
    // handleMessage rely on it. The id is the one this server answered with.
    struct Notified {
        QString appName;
        uint replaces = 0;
        QString icon;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
    };
    QString introspect(const QString&) const override { return {}; }
    // Qt calls this on the thread the object lives in, the server's own, once StartServer has
    // moved it there. True means the message was answered; after false Qt itself replies with an
    // error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection bus(connection);
        // The test's thread reads the two records while this one adds to them.
        std::lock_guard<std::mutex> lock(m_mutex);
        const QList<QVariant> in = message.arguments();
        if (message.member() == QLatin1String("Notify") && in.size() == 8) {
            // The hints arrive as a map still in D-Bus form, so they need qdbus_cast, where the
            // simpler types convert directly.
            Notified notified{in[0].toString(),
                              in[1].toUInt(),
                              in[2].toString(),
                              in[3].toString(),
                              in[4].toString(),
                              in[5].toStringList(),
                              qdbus_cast<QVariantMap>(in[6]),
                              in[7].toInt(),
                              0};
            // With m_lastId at 40 the first notice gets 41, a second one replacing 41 keeps 41,
            // and after a close the next gets 42. The test against 0 is needed because m_open is 0
            // while nothing is up: a new notice would otherwise match it and be given id 0.
            notified.id = notified.replaces != 0 && notified.replaces == m_open ? notified.replaces : ++m_lastId;
            m_open = notified.id;
            m_notified.push_back(notified);
            // fromValue keeps the id an unsigned integer, the type Notify must answer with.
            return bus.send(message.createReply(QVariant::fromValue(notified.id)));
        }
        if (message.member() == QLatin1String("CloseNotification") && in.size() == 1) {
            m_closed.push_back(in[0].toUInt());
            // Closing an older id leaves the notice that is up alone.
            if (in[0].toUInt() == m_open)
                m_open = 0;
            QDBusMessage closed = QDBusMessage::createSignal(ServerPath, ServerService, "NotificationClosed");
            // Both values must go out unsigned to fit the signal's signature; a plain 3 would be
            // sent as a signed integer.
            closed << in[0].toUInt() << 3u;
            bus.send(closed);
            return bus.send(message.createReply());
        }
        return false;
    }
    // Returns a copy made under the lock, so the test can look through it while the server goes on
    // recording.
    std::vector<Notified> NotifiedSoFar() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notified;
    }
    std::vector<uint> Closed() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }

private:
    // Mutable because the two const readers lock it too.
    mutable std::mutex m_mutex;
    std::vector<Notified> m_notified;
    std::vector<uint> m_closed;
    uint m_lastId = 40;
    // The id of the notice now up, 0 for none.
    uint m_open = 0;
};

class NotificationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for as long as it lives, so they must
        // outlast this function.
        static int argc = 1;
        static char name[] = "qt_tests";
        static char* argv[] = {name, nullptr};
        // One application per process is allowed. If another suite's is still there it is used,
        // and s_application stays empty, so the teardown here leaves it alone.
        if (!QApplication::instance())
            s_application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    void SetUp() override
    {
        const std::string address = "unix:path=" + (m_folder / "bus");
        const std::string config = m_folder / "bus.conf";
        FILE* file = std::fopen(config.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, BusConfig, address.c_str());
        std::fclose(file);
        // With --fork the command returns once the daemon runs in the background, so pclose does
        // not wait for the bus to end. The daemon prints its process id to the pipe, the only
        // handle the test has for stopping it.
        FILE* daemon = popen(("dbus-daemon --config-file=" + config + " --fork --print-pid=1").c_str(), "r");
        ASSERT_NE(daemon, nullptr);
        if (std::fscanf(daemon, "%d", &m_daemonPid) != 1)
            m_daemonPid = 0;
        pclose(daemon);
        if (m_daemonPid <= 0)
            GTEST_SKIP() << "dbus-daemon did not start";
        const QString bus = QString::fromStdString(address);
        // Two named connections stand for two programs, so the calls and signals really pass over
        // the bus.
        m_program = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus, "notices-program"));
        m_server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus, "notices-server"));
        ASSERT_TRUE(m_program->isConnected() && m_server->isConnected());
    }

    // Also runs after a skipped or failed SetUp, so the connections may be null and the thread
    // never started. The client goes first because it was given the program's connection. The
    // server's object is withdrawn before its thread stops, and the thread must have ended before
    // the members are destroyed.
    void TearDown() override
    {
        m_notices.reset();
        if (m_server) {
            m_server->unregisterObject(ServerPath);
            m_server->unregisterService(ServerService);
        }
        m_serverThread.quit();
        m_serverThread.wait();
        m_program.reset();
        m_server.reset();
        // Connections are kept by name. Without this the next test's connectToBus would be handed
        // the old one, to a daemon that has been stopped.
        QDBusConnection::disconnectFromBus("notices-program");
        QDBusConnection::disconnectFromBus("notices-server");
        // A pid of 0 must not reach kill, which would then signal the test's whole process group.
        if (m_daemonPid > 0)
            kill(m_daemonPid, SIGTERM);
    }

    void StartServer()
    {
        m_serverThread.start();
        m_fakeServer.moveToThread(&m_serverThread);
        // The object comes before the name: once the name is on the bus calls may arrive, and they
        // must find something to answer them.
        ASSERT_TRUE(m_server->registerVirtualObject(ServerPath, &m_fakeServer));
        ASSERT_TRUE(m_server->registerService(ServerService));
    }
    void MakeClient()
    {
        m_notices = std::make_unique<QtNotifications>(*m_program, QStringLiteral("pelivar"), [this] { ++m_clicks; });
    }
    // Lets the event loop run until done says so, five seconds at most.
    template <typename Done>
    void RunUntil(Done done)
    {
        QElapsedTimer waited;
        waited.start();
        // Running out of time is not a failure here, so callers check the condition again
        // afterwards.
        while (!done() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Lets the event loop run a moment for what should not come.
    void RunAWhile()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Sends straight from the server's connection, past m_fakeServer, whose m_open stays as it
    // was. That lets a test announce clicks and closings the fake server knows nothing about.
    void ServerSays(const QString& signal, const QList<QVariant>& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(ServerPath, ServerService, signal);
        message.setArguments(arguments);
        m_server->send(message);
    }

    // Holds the bus socket and its configuration. Declared first, it is destroyed last, after the
    // connections.
    test::TempFolder m_folder;
    int m_daemonPid = 0;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<QDBusConnection> m_server;
    QThread m_serverThread;
    FakeNotificationServer m_fakeServer;
    std::unique_ptr<QtNotifications> m_notices;
    int m_clicks = 0;

private:
    static inline std::unique_ptr<QApplication> s_application;
};

TEST_F(NotificationsTest, ANoticeReplacesTheOneUpAndIsWithdrawn)
{
    StartServer();
    MakeClient();
    m_notices->Show("BNR rates of Mon 4 Jan 2027", "EUR 5.0960", false, "Show the rates");
    RunUntil([this] { return m_fakeServer.NotifiedSoFar().size() == 1; });
    ASSERT_EQ(m_fakeServer.NotifiedSoFar().size(), 1u);
    // A copy, since NotifiedSoFar returns a temporary that is gone at the end of the line.
    const FakeNotificationServer::Notified first = m_fakeServer.NotifiedSoFar()[0];
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.title, "BNR rates of Mon 4 Jan 2027");
    EXPECT_EQ(first.body, "EUR 5.0960");
    EXPECT_EQ(first.icon, "pelivar");
    EXPECT_EQ(first.timeout, -1);
    // A click on the notice and the one button for servers without a default action.
    EXPECT_EQ(first.actions, QStringList({"default", "Show the rates", "show", "Show the rates"}));
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "pelivar");
    EXPECT_TRUE(first.hints.value("suppress-sound").toBool());
    EXPECT_EQ(first.hints.value("urgency").toInt(), 1);
    EXPECT_FALSE(first.hints.contains("sound-file"));
    RunAWhile();  // the server's answer: the id

    m_notices->Show("BNR rates of Tue 5 Jan 2027", "EUR 5.1000", false, "Show the rates");
    RunUntil([this] { return m_fakeServer.NotifiedSoFar().size() == 2; });
    ASSERT_EQ(m_fakeServer.NotifiedSoFar().size(), 2u);
    // Only passes if the client took the id from the answer to its first call; sent before that
    // answer, the second notice would have replaced nothing.
    EXPECT_EQ(m_fakeServer.NotifiedSoFar()[1].replaces, first.id);
    RunAWhile();

    m_notices->Close();
    RunUntil([this] { return !m_fakeServer.Closed().empty(); });
    // One close for two notices: the replacement kept the first one's id, 41.
    EXPECT_EQ(m_fakeServer.Closed(), std::vector<uint>{first.id});
    m_notices->Close();  // nothing up: nothing asked
    RunAWhile();
    EXPECT_EQ(m_fakeServer.Closed().size(), 1u);

    // Once closed, the next notice is a new one, and a quiet one is of low urgency.
    m_notices->Show("The BNR rates of Wed 6 Jan 2027 did not come", "...", true, "Show the rates");
    RunUntil([this] { return m_fakeServer.NotifiedSoFar().size() == 3; });
    ASSERT_EQ(m_fakeServer.NotifiedSoFar().size(), 3u);
    EXPECT_EQ(m_fakeServer.NotifiedSoFar()[2].replaces, 0u);
    EXPECT_EQ(m_fakeServer.NotifiedSoFar()[2].hints.value("urgency").toInt(), 0);
}

TEST_F(NotificationsTest, OnlyAClickOnItsOwnNoticeCounts)
{
    StartServer();
    MakeClient();
    m_notices->Show("BNR rates of Mon 4 Jan 2027", "EUR 5.0960", false, "Show the rates");
    RunUntil([this] { return m_fakeServer.NotifiedSoFar().size() == 1; });
    RunAWhile();
    ASSERT_EQ(m_fakeServer.NotifiedSoFar().size(), 1u);
    const uint id = m_fakeServer.NotifiedSoFar()[0].id;
    ServerSays("ActionInvoked", {id + 1, QStringLiteral("default")});  // another program's notice
    // The right notice, but an action it never offered.
    ServerSays("ActionInvoked", {id, QStringLiteral("other")});
    RunAWhile();
    // Checked after the wait, when both signals have had time to arrive; checked at once it would
    // pass whatever the client did with them.
    EXPECT_EQ(m_clicks, 0);
    ServerSays("ActionInvoked", {id, QStringLiteral("default")});
    RunUntil([this] { return m_clicks == 1; });
    // A click does not make the client forget its notice: the same id still counts, now with the
    // button's action.
    ServerSays("ActionInvoked", {id, QStringLiteral("show")});
    RunUntil([this] { return m_clicks == 2; });
    EXPECT_EQ(m_clicks, 2);
    // Closed by the person: the next notice replaces nothing.
    ServerSays("NotificationClosed", {id, 2u});
    // Nothing tells the test when the signal has arrived, and the next Show must come after it to
    // be a new notice.
    RunAWhile();
    m_notices->Show("BNR rates of Tue 5 Jan 2027", "EUR 5.1000", false, "Show the rates");
    RunUntil([this] { return m_fakeServer.NotifiedSoFar().size() == 2; });
    ASSERT_EQ(m_fakeServer.NotifiedSoFar().size(), 2u);
    EXPECT_EQ(m_fakeServer.NotifiedSoFar()[1].replaces, 0u);
}

TEST_F(NotificationsTest, WithoutAServerTheProgramGoesOn)
{
    MakeClient();
    // Nobody owns the server's name and this bus starts nothing, so the call ends in an error and
    // the client gets no id.
    m_notices->Show("BNR rates of Mon 4 Jan 2027", "EUR 5.0960", false, "Show the rates");
    RunAWhile();
    // Closing after a notice that never came up must do no harm either.
    m_notices->Close();
    RunAWhile();
    EXPECT_EQ(m_clicks, 0);
    // A server that comes later gets the next one as a new notice.
    StartServer();
    m_notices->Show("BNR rates of Tue 5 Jan 2027", "EUR 5.1000", false, "Show the rates");
    RunUntil([this] { return m_fakeServer.NotifiedSoFar().size() == 1; });
    ASSERT_EQ(m_fakeServer.NotifiedSoFar().size(), 1u);
    // The failed first notice left no id behind to be replaced.
    EXPECT_EQ(m_fakeServer.NotifiedSoFar()[0].replaces, 0u);
}

}  // namespace
}  // namespace pelivar
