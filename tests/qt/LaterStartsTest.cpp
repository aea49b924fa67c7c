// Later starts reaching the running program over a private bus (dbus-daemon): a Show call runs
// the program's handler, another program folder's name reaches nobody, a call with arguments is
// refused, and a program whose bus goes ends its event loop.

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QTimer>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/qt/QtLaterStarts.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

const std::string Name = "pelivar-0123456789abcdef";

class LaterStartsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            s_application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    void SetUp() override
    {
        const std::string address = "unix:path=" + (m_folder / "bus");
        FILE* daemon = popen(("dbus-daemon --session --fork --print-pid=1 --address=" + address).c_str(), "r");
        ASSERT_NE(daemon, nullptr);
        if (std::fscanf(daemon, "%d", &m_daemonPid) != 1)
            m_daemonPid = 0;
        pclose(daemon);
        if (m_daemonPid <= 0)
            GTEST_SKIP() << "dbus-daemon did not start";
        m_address = QString::fromStdString(address);
        m_running = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, "running"));
        ASSERT_TRUE(m_running->isConnected());
    }

    void TearDown() override
    {
        m_laterStarts.reset();
        m_running.reset();
        QDBusConnection::disconnectFromBus("running");
        if (m_daemonPid > 0)
            kill(m_daemonPid, SIGTERM);
    }

    // A later start's request from a process of its own (a thread with a connection of its
    // own), while the running program's event loop runs.
    bool AskAsLaterStart(const std::string& name)
    {
        std::atomic<int> answer{-1};
        std::thread later([&] {
            {
                QDBusConnection bus = QDBusConnection::connectToBus(m_address, "later");
                answer = QtLaterStarts::Ask(bus, name) ? 1 : 0;
            }
            QDBusConnection::disconnectFromBus("later");
        });
        QElapsedTimer waited;
        waited.start();
        while (answer < 0 && waited.elapsed() < 6000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        later.join();
        // The handler runs after the answer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return answer == 1;
    }

    test::TempFolder m_folder;
    int m_daemonPid = 0;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_running;
    std::unique_ptr<QtLaterStarts> m_laterStarts = std::make_unique<QtLaterStarts>();
    int m_shows = 0;

private:
    static inline std::unique_ptr<QApplication> s_application;
};

TEST_F(LaterStartsTest, ALaterStartOfTheSameFolderReachesTheRunningProgram)
{
    ASSERT_TRUE(m_laterStarts->Answer(*m_running, Name, [this] { ++m_shows; }));
    EXPECT_TRUE(AskAsLaterStart(Name));
    EXPECT_EQ(m_shows, 1);
    EXPECT_TRUE(AskAsLaterStart(Name));
    EXPECT_EQ(m_shows, 2);
    // Another program folder's start reaches nobody.
    EXPECT_FALSE(AskAsLaterStart("pelivar-fedcba9876543210"));
    EXPECT_EQ(m_shows, 2);
}

TEST_F(LaterStartsTest, AProgramStillStartingIsWaitedFor)
{
    // The autostart entry and a click in the app grid at the same moment: the lock is taken, the
    // name a moment later.
    QTimer::singleShot(300, [this] { m_laterStarts->Answer(*m_running, Name, [this] { ++m_shows; }); });
    EXPECT_TRUE(AskAsLaterStart(Name));
    EXPECT_EQ(m_shows, 1);
}

TEST_F(LaterStartsTest, NobodyAnswersWhereNoProgramRuns)
{
    EXPECT_FALSE(AskAsLaterStart(Name));
    // A second program on the same bus cannot take the running one's name.
    ASSERT_TRUE(m_laterStarts->Answer(*m_running, Name, [this] { ++m_shows; }));
    QtLaterStarts second;
    QDBusConnection other = QDBusConnection::connectToBus(m_address, "other");
    EXPECT_FALSE(second.Answer(other, Name, [] {}));
    QDBusConnection::disconnectFromBus("other");
}

TEST_F(LaterStartsTest, CallsWithArgumentsOrOtherMethodsAreRefused)
{
    ASSERT_TRUE(m_laterStarts->Answer(*m_running, Name, [this] { ++m_shows; }));
    QDBusConnection caller = QDBusConnection::connectToBus(m_address, "caller");
    struct Case {
        const char* method;
        QList<QVariant> arguments;
        const char* error;
    } cases[] = {
        {"Show", {QStringLiteral("/etc/passwd")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Quit", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const Case& c : cases) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QtLaterStarts::ServiceName(Name), "/example/dunmarel/Pelivar", "example.dunmarel.Pelivar", c.method);
        call.setArguments(c.arguments);
        QDBusPendingCall pending = caller.asyncCall(call, 5000);
        QElapsedTimer waited;
        waited.start();
        while (!pending.isFinished() && waited.elapsed() < 6000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(pending.reply().errorName().toStdString(), c.error) << c.method;
    }
    EXPECT_EQ(m_shows, 0);
    QDBusConnection::disconnectFromBus("caller");
}

TEST_F(LaterStartsTest, ALostBusEndsTheEventLoop)
{
    ASSERT_TRUE(m_laterStarts->Answer(*m_running, Name, [this] { ++m_shows; }));
    QTimer::singleShot(0, [this] {
        kill(m_daemonPid, SIGTERM);
        m_daemonPid = 0;
    });
    // Not ended by the bus within 10 s: the loop ends with 1.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
}  // namespace pelivar
