// The StatusNotifier item and its D-Bus menu as a tray host sees them, on a private bus
// (dbus-daemon) with a watcher played by the test: registration, the menu's layout and
// labels, the host's opening of the menu, a chosen item, and the positions of clicks.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QThread>
#include <QXmlStreamReader>

#include <signal.h>

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt/statusnotifier/QtDBusMenu.h"
#include "platform/qt/statusnotifier/QtDBusTypes.h"
#include "platform/qt/statusnotifier/QtStatusNotifierItem.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Arguments a careless or hostile caller may send in place of the ones a method takes.
struct TwoInts {
    // Goes over the wire as (ii), so a list of them is a(ii): an array, like the list of ids the
    // menu expects, but with the wrong element type.
    int a = 0;
    int b = 0;
};
// One element of what EventGroup takes. The fields travel in this order, as (isvu), so moving one
// changes the signature the menu sees.
struct DBusMenuEvent {
    int id = 0;
    QString event;
    QDBusVariant data;
    uint timestamp = 0;
};
// Differs from DBusMenuEvent in the second field alone: an int where the event's name belongs,
// which makes it (iivu) instead of (isvu).
struct LooseEvent {
    int id = 0;
    int kind = 0;
    QDBusVariant data;
    uint timestamp = 0;
};

// The begin and end calls wrap the two ints into one D-Bus structure; without them they would be
// written as two separate values. Registering a type with QtDBus needs both stream operators, so
// the reading one exists even for a type the tests only send.
QDBusArgument& operator<<(QDBusArgument& argument, const TwoInts& value)
{
    argument.beginStructure();
    argument << value.a << value.b;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, TwoInts& value)
{
    argument.beginStructure();
    argument >> value.a >> value.b;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& value)
{
    argument.beginStructure();
    argument << value.id << value.event << value.data << value.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& value)
{
    argument.beginStructure();
    argument >> value.id >> value.event >> value.data >> value.timestamp;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const LooseEvent& value)
{
    argument.beginStructure();
    argument << value.id << value.kind << value.data << value.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, LooseEvent& value)
{
    argument.beginStructure();
    argument >> value.id >> value.kind >> value.data >> value.timestamp;
    argument.endStructure();
    return argument;
}

}  // namespace
}  // namespace pelivar

// The macro specialises a Qt template and has to stand at global scope, which is why the
// namespaces are closed before it and opened again after it.
Q_DECLARE_METATYPE(pelivar::TwoInts)
Q_DECLARE_METATYPE(pelivar::LooseEvent)
Q_DECLARE_METATYPE(pelivar::DBusMenuEvent)

namespace pelivar {
namespace {

// The host's side of the watcher: it takes registrations and says a host is there. It runs
// on a thread of its own, as a watcher in another process would, so that the program's
// blocking questions get their answers.
class FakeWatcher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "</interface>");
    }
    // Returning true means the message has been dealt with; false leaves it to QtDBus. Replies go
    // out on the connection the message came in on.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection bus(connection);
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            // This runs on the watcher's thread while the test polls Registered() from its own.
            // The name is stored before the reply is sent, so a caller that has its answer can
            // count on the name being there.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_registered.push_back(message.arguments().value(0).toString().toStdString());
            return bus.send(message.createReply());
        }
        // Answers yes to a read of whatever property, without looking at the arguments; the one
        // declared is the question whether a host is present. Get returns a variant, hence the
        // QDBusVariant around the bool: a bare bool would go out as type b instead of v.
        if (message.member() == QLatin1String("Get"))
            return bus.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
        return false;
    }
    // Returns a copy made under the lock, so the caller can walk through it while further
    // registrations come in.
    std::vector<std::string> Registered() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_registered;
    }

private:
    // Mutable because the const Registered() has to lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_registered;
};

class StatusNotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and the argv pointer for as long as it lives, so
        // these must outlast this function; static storage does that. The name is a writable array
        // because argv is not const.
        static int argc = 1;
        static char name[] = "qt_tests";
        static char* argv[] = {name, nullptr};
        // If an application object already exists it is used as it is; s_application then stays
        // null and the reset at the end of the suite destroys nothing.
        if (!QApplication::instance())
            s_application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    void SetUp() override
    {
        // The socket lies in this test's own folder, so the test meets neither the user's session
        // bus nor the bus of another test.
        const std::string address = "unix:path=" + (m_folder / "bus");
        // With --fork the command prints the daemon's process id and exits, leaving the daemon in
        // the background. That is why the pipe can be closed straight away and why the id has to
        // be kept for TearDown.
        FILE* daemon = popen(("dbus-daemon --session --fork --print-pid=1 --address=" + address).c_str(), "r");
        ASSERT_NE(daemon, nullptr);
        if (std::fscanf(daemon, "%d", &m_daemonPid) != 1)
            m_daemonPid = 0;
        pclose(daemon);
        // When the program is not installed the shell prints no number, the id stays 0 and the
        // test is skipped rather than failed. TearDown still runs after a skip, with the
        // connections, the menu and the item all null.
        if (m_daemonPid <= 0)
            GTEST_SKIP() << "dbus-daemon did not start";
        m_address = QString::fromStdString(address);
        // QtDBus keeps connections by name: two names give two separate connections, each with a
        // unique name of its own on the bus. Asking again for a name still in use would return the
        // old connection, so TearDown has to give both names up before the next test.
        m_program = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, "program"));
        m_host = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, "host"));
        ASSERT_TRUE(m_program->isConnected() && m_host->isConnected());

        // The order matters to the tests: the first row is expected under id 1 with the label
        // "_Refresh", and the last row is taken to be Exit, the only one whose choice is counted.
        m_menu.addAction("&Refresh");
        m_menu.addAction("&Options");
        m_menu.addAction("&About");
        QObject::connect(m_menu.addAction("&Exit"), &QAction::triggered, [this] { ++m_exits; });
        m_dbusMenu = std::make_unique<QtDBusMenu>(m_menu, [this] { m_events.push_back("opened"); });
        QPixmap image(32, 32);
        image.fill(Qt::red);
        // Turns each click into a line of text that shows which button and where: a left click at
        // 1263, 784 becomes "activate 1263,784", another one at 10, 15 "context-menu 10,15".
        m_item = std::make_unique<QtStatusNotifierItem>(*m_program, QIcon(image), [this](bool left, int x, int y) {
            m_events.push_back(std::string(left ? "activate " : "context-menu ") + std::to_string(x) + "," +
                               std::to_string(y));
        });
        // The item is handed a plain pointer, and ownership stays with the fixture, so the menu
        // must outlive the item or be replaced by another.
        m_item->SetMenu(m_dbusMenu.get());
    }

    void TearDown() override
    {
        // The item goes first because it refers to the menu, and both go while the connection they
        // are exported on is still open.
        m_item.reset();
        m_dbusMenu.reset();
        // Null when SetUp skipped the test before connecting.
        if (m_host) {
            m_host->unregisterObject("/StatusNotifierWatcher");
            m_host->unregisterService(WatcherService);
        }
        // The thread must have finished before the QThread object is destroyed. For a thread that
        // was never started, both calls return at once.
        m_watcherThread.quit();
        m_watcherThread.wait();
        // These objects are handles that share the connection. They are released first so that
        // giving up the names below can close it.
        m_program.reset();
        m_host.reset();
        QDBusConnection::disconnectFromBus("program");
        QDBusConnection::disconnectFromBus("host");
        // The daemon put itself in the background, so nothing else would end it and one would be
        // left over for each test.
        if (m_daemonPid > 0)
            kill(m_daemonPid, SIGTERM);
    }

    // The watcher is moved to its thread before it is exported, and exported before the name is
    // taken. The item reacts when the name appears on the bus, so by then the object behind it
    // must already answer.
    void StartWatcher()
    {
        m_watcherThread.start();
        m_watcher.moveToThread(&m_watcherThread);
        ASSERT_TRUE(m_host->registerVirtualObject("/StatusNotifierWatcher", &m_watcher));
        ASSERT_TRUE(m_host->registerService(WatcherService));
    }

    // A call from the host, answered while the program's event loop runs.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments)
    {
        // The destination is looked up at each call and is the name registered last.
        QDBusMessage call = QDBusMessage::createMethodCall(ItemService(), path, interface, method);
        call.setArguments(arguments);
        // A blocking call would wait for an answer that this same thread has to give, so the call
        // is sent off and the loop below lets the item work on it.
        QDBusPendingCall pending = m_host->asyncCall(call, 5000);
        QElapsedTimer waited;
        waited.start();
        // The limit is longer than the call's own 5000 ms, so an unanswered call ends first with a
        // timeout error from QtDBus. The test then sees an error message instead of hanging.
        while (!pending.isFinished() && waited.elapsed() < 6000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pending.reply();
    }
    QDBusMessage CallMenu(const QString& method, const QList<QVariant>& arguments)
    {
        return Call("/MenuBar", "com.canonical.dbusmenu", method, arguments);
    }
    QDBusMessage CallItem(const QString& method, const QList<QVariant>& arguments)
    {
        return Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", method, arguments);
    }
    // Empty until the first registration arrives. Later registrations replace earlier ones as the
    // address to call.
    QString ItemService() const
    {
        const std::vector<std::string> registered = m_watcher.Registered();
        return registered.empty() ? QString() : QString::fromStdString(registered.back());
    }
    // One registration is enough to end the wait; a second may still come in later. Running out of
    // time is not reported here: ItemService() then stays empty and the checks that follow fail.
    void WaitForRegistration()
    {
        QElapsedTimer waited;
        waited.start();
        while (m_watcher.Registered().empty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Members are destroyed in reverse order, so the item goes before the D-Bus menu, that before
    // the QMenu it was built on, the watcher before its thread object, and the folder with the bus
    // socket last.
    test::TempFolder m_folder;
    int m_daemonPid = 0;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<QDBusConnection> m_host;
    QThread m_watcherThread;
    FakeWatcher m_watcher;
    QMenu m_menu;
    int m_exits = 0;
    std::vector<std::string> m_events;
    std::unique_ptr<QtDBusMenu> m_dbusMenu;
    std::unique_ptr<QtStatusNotifierItem> m_item;

private:
    static inline std::unique_ptr<QApplication> s_application;
};

TEST_F(StatusNotifierTest, WithoutAWatcherTheProgramKeepsToTheTrayClass)
{
    // The bus is new and nobody owns the watcher's name yet. The event loop is not run between the
    // two questions, so the second answer cannot depend on this thread handling events.
    EXPECT_FALSE(QtStatusNotifierItem::WatcherRunning(*m_program));
    StartWatcher();
    EXPECT_TRUE(QtStatusNotifierItem::WatcherRunning(*m_program));
}

TEST_F(StatusNotifierTest, HostReadsTheItemAndTheMenuAndClicksReachTheProgram)
{
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    // Registered once, and again when it sees the watcher appear: always under the connection's
    // own unique name; the well-known name is held by the same connection.
    for (const std::string& name : m_watcher.Registered())
        EXPECT_EQ(name, ItemService().toStdString());
    EXPECT_EQ(ItemService(), m_program->baseService());
    // With process id 432 the prefix is "org.kde.StatusNotifierItem-432-". The closing dash keeps
    // it from matching process 4321, and the number that follows is left open.
    const QString wellKnown = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    // The form of the name is not enough: its owner must also be the connection that registered
    // with the watcher.
    bool held = false;
    for (const QString& name : m_host->interface()->registeredServiceNames().value())
        held |= name.startsWith(wellKnown) && m_host->interface()->serviceOwner(name).value() == ItemService();
    EXPECT_TRUE(held);

    const QDBusMessage properties = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                                         {QStringLiteral("org.kde.StatusNotifierItem")});
    ASSERT_EQ(properties.type(), QDBusMessage::ReplyMessage) << properties.errorMessage().toStdString();
    // GetAll answers with a map of names to variants, which arrives still packed; qdbus_cast
    // unpacks it. Values of structured types inside it need a cast of their own, as below.
    const QVariantMap item = qdbus_cast<QVariantMap>(properties.arguments().value(0));
    EXPECT_EQ(item.value("Title").toString(), "Pelivar");
    EXPECT_EQ(item.value("Status").toString(), "Active");
    // False tells the host that a left click is to be sent as Activate instead of opening the
    // menu.
    EXPECT_FALSE(item.value("ItemIsMenu").toBool());
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(item.value("Menu")).path(), "/MenuBar");
    EXPECT_FALSE(qdbus_cast<DBusIconPixmapList>(item.value("IconPixmap")).isEmpty());

    // The host asks before it shows the menu, then reads it: the labels with their access keys;
    // then it says the menu is open.
    EXPECT_EQ(CallMenu("AboutToShow", {0}).type(), QDBusMessage::ReplyMessage);
    // Asking beforehand does not yet count as an opening; the callback waits for the "opened"
    // event below.
    EXPECT_TRUE(m_events.empty());
    // Parent 0 is the root, depth -1 the whole tree, and an empty list of names asks for all
    // properties. The reply holds the layout's revision first and the tree second, hence value(1)
    // below.
    const QDBusMessage layout = CallMenu("GetLayout", {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    const DBusMenuLayoutItem root = qdbus_cast<DBusMenuLayoutItem>(layout.arguments().value(1));
    QStringList labels;
    for (const DBusMenuLayoutItem& child : root.children)
        labels << child.properties.value("label").toString();
    // Qt marks an access key with an ampersand, the D-Bus menu with an underscore, so "&Refresh"
    // has to arrive as "_Refresh".
    EXPECT_EQ(labels, QStringList({"_Refresh", "_Options", "_About", "_Exit"}));
    EXPECT_EQ(CallMenu("Event", {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(0)), 0u}).type(),
              QDBusMessage::ReplyMessage);

    // Choosing the last item runs it.
    EXPECT_EQ(CallMenu("Event",
                       {root.children.last().id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
                  .type(),
              QDBusMessage::ReplyMessage);
    // Gives a click that is carried out only after the reply its turn before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_exits, 1);

    EXPECT_EQ(CallItem("Activate", {1263, 784}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(CallItem("ContextMenu", {10, 15}).type(), QDBusMessage::ReplyMessage);
    // The chosen Exit row is missing here because it is counted in m_exits; the rest must come in
    // exactly the order of the calls.
    const std::vector<std::string> expected = {"opened", "activate 1263,784", "context-menu 10,15"};
    EXPECT_EQ(m_events, expected);
}

TEST_F(StatusNotifierTest, EachOpeningIsHeardOnceWhateverTheHostsOrder)
{
    // QtDBus can send a list of structures only once both the structure and the list are
    // registered. Without this the EventGroup call below could not be put on the wire.
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    // An event's data must be a variant even when there is nothing to say, so a zero is wrapped in
    // one.
    const QVariant noData = QVariant::fromValue(QDBusVariant(0));
    // GNOME's extension asks about-to-show once as it sets the item up: no user is there.
    CallMenu("AboutToShow", {0});
    EXPECT_TRUE(m_events.empty());
    // GNOME: "opened", then about-to-show; xfce4-panel and waybar: AboutToShowGroup only (a host
    // that says "opened" after it as well is heard once); a host that says "opened" only.
    CallMenu("Event", {0, QStringLiteral("opened"), noData, 0u});
    CallMenu("AboutToShow", {0});
    CallMenu("Event", {0, QStringLiteral("closed"), noData, 0u});
    CallMenu("AboutToShowGroup", {QVariant::fromValue(QList<int>{0})});
    CallMenu("EventGroup",
             {QVariant::fromValue(QList<DBusMenuEvent>{{0, QStringLiteral("opened"), QDBusVariant(0), 0u}})});
    CallMenu("Event", {0, QStringLiteral("opened"), noData, 0u});
    // The three are the first "opened" event, the AboutToShowGroup, and the last "opened" event.
    // The about-to-show after the first, the "closed", and the "opened" inside EventGroup add
    // nothing.
    EXPECT_EQ(m_events, std::vector<std::string>({"opened", "opened", "opened"}));
}

TEST_F(StatusNotifierTest, RowsKeptBackGoInBeforeTheHostsOpeningAndWhenItSaysClosed)
{
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    // Declared before the menu, whose callbacks write to it, so that it is destroyed after the
    // menu.
    std::vector<std::string> heard;
    // A second D-Bus menu over the same QMenu, with the extra callback for rows kept back. It
    // takes the place of the fixture's menu before the item is shown, so m_events stays out of
    // this test.
    QtDBusMenu menu(
        m_menu, [&heard] { heard.push_back("opened"); },
        [&heard](bool closed) { heard.push_back(closed ? "closed" : "about to show"); });
    m_item->SetMenu(&menu);
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    const QVariant noData = QVariant::fromValue(QDBusVariant(0));
    // Plasma: about-to-show, "opened", and "closed" as the menu goes.
    CallMenu("AboutToShow", {0});
    CallMenu("Event", {0, QStringLiteral("opened"), noData, 0u});
    CallMenu("Event", {0, QStringLiteral("closed"), noData, 0u});
    // xfce4-panel, waybar: the rows kept back first, then the opening's own changes.
    CallMenu("AboutToShowGroup", {QVariant::fromValue(QList<int>{0})});
    // In the first round "opened" follows an about-to-show already heard, so the rows are not
    // announced again. In the second a single AboutToShowGroup has to bring both entries, in this
    // order.
    EXPECT_EQ(heard, std::vector<std::string>({"about to show", "opened", "closed", "about to show", "opened"}));
    m_item.reset();  // it refers to the menu of this test
}

TEST_F(StatusNotifierTest, CallsWithWrongArgumentsAreRefusedAndTheItemGoesOn)
{
    qDBusRegisterMetaType<TwoInts>();
    qDBusRegisterMetaType<QList<TwoInts>>();
    qDBusRegisterMetaType<LooseEvent>();
    qDBusRegisterMetaType<QList<LooseEvent>>();
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();

    // Sent where an array of plain ids is expected: the outer type fits and only the elements are
    // wrong.
    const QVariant pairs = QVariant::fromValue(QList<TwoInts>{{1, 2}, {3, 4}});
    const QVariant events = QVariant::fromValue(QList<LooseEvent>{{1, 2, QDBusVariant(0), 3u}});
    const QVariant names = QStringList{"label"};
    const QString menu = "com.canonical.dbusmenu";
    const QString item = "org.kde.StatusNotifierItem";
    const QString properties = "org.freedesktop.DBus.Properties";
    struct Case {
        QString path;
        QString interface;
        QString method;
        QList<QVariant> arguments;
    };
    // The cases mix wrong element types inside arrays, wrong simple types, and too few arguments.
    // Some are close to right: the Event call differs from a valid one only in its third argument,
    // a bare int where a variant is due.
    const std::vector<Case> cases = {
        {"/MenuBar", menu, "GetGroupProperties", {pairs, names}},
        {"/MenuBar", menu, "AboutToShowGroup", {pairs}},
        {"/MenuBar", menu, "EventGroup", {events}},
        {"/MenuBar", menu, "GetLayout", {QStringLiteral("0"), -1, names}},
        {"/MenuBar", menu, "GetLayout", {}},
        {"/MenuBar", menu, "GetProperty", {1}},
        {"/MenuBar", menu, "Event", {1, QStringLiteral("clicked"), 0, 0u}},
        {"/MenuBar", menu, "AboutToShow", {names}},
        {"/MenuBar", properties, "Get", {menu}},
        {"/MenuBar", properties, "GetAll", {1}},
        {"/StatusNotifierItem", item, "Activate", {QStringLiteral("x"), QStringLiteral("y")}},
        {"/StatusNotifierItem", item, "ContextMenu", {1}},
        {"/StatusNotifierItem", item, "Scroll", {1, 2}},
        {"/StatusNotifierItem", item, "SecondaryActivate", {pairs}},
        {"/StatusNotifierItem", properties, "Get", {item, 5}},
        {"/StatusNotifierItem", properties, "GetAll", {}},
    };
    // All the calls go to the same item, one after another, so one that left it broken would show
    // in the cases after it. The checks let the loop go on, and the method's name tells which case
    // failed.
    for (const Case& c : cases) {
        const QDBusMessage answer = Call(c.path, c.interface, c.method, c.arguments);
        EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << c.method.toStdString();
        EXPECT_EQ(answer.errorName(), "org.freedesktop.DBus.Error.InvalidArgs")
            << c.method.toStdString() << ": " << answer.errorMessage().toStdString();
    }
    // A refused call must have no effect either: neither clicks nor openings have reached the
    // callbacks.
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_exits, 0);

    // Unknown items are named in the error; the whole tree is there at any negative depth.
    const QDBusMessage unknown = CallMenu("GetProperty", {99, QStringLiteral("label")});
    EXPECT_EQ(unknown.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_NE(unknown.errorMessage().indexOf("99"), -1) << unknown.errorMessage().toStdString();
    EXPECT_EQ(CallMenu("GetLayout", {99, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(CallMenu("Event", {99, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}).type(),
              QDBusMessage::ErrorMessage);
    // A depth lowered by one per level would overflow at the smallest int, so both ends of the
    // range are tried. Depth 1 is enough for all four rows because they lie directly under the
    // root.
    for (int depth : {std::numeric_limits<int>::min(), -1, 1, std::numeric_limits<int>::max()}) {
        const QDBusMessage layout = CallMenu("GetLayout", {0, depth, QStringList()});
        ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << depth << ": " << layout.errorMessage().toStdString();
        EXPECT_EQ(qdbus_cast<DBusMenuLayoutItem>(layout.arguments().value(1)).children.size(), 4) << depth;
    }
    // Ids of rows begin at 1, as 0 is the root. The reply's single value is a variant, so it is
    // unwrapped before it is read as text.
    const QDBusMessage label = CallMenu("GetProperty", {1, QStringLiteral("label")});
    ASSERT_EQ(label.type(), QDBusMessage::ReplyMessage) << label.errorMessage().toStdString();
    EXPECT_EQ(label.arguments().value(0).value<QDBusVariant>().variant().toString(), "_Refresh");
    EXPECT_EQ(CallItem("Activate", {5, 6}).type(), QDBusMessage::ReplyMessage);
    // This one entry shows both that the item still works and that none of the calls before it
    // left anything behind.
    EXPECT_EQ(m_events, std::vector<std::string>{"activate 5,6"});
}

TEST_F(StatusNotifierTest, ChangedRowsAreAnnouncedAndAHostsStaleRowIsRefused)
{
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    // The host's side of LayoutUpdated: each signal triggers this action once.
    QAction heard;
    int announced = 0;
    QObject::connect(&heard, &QAction::triggered, [&announced] { ++announced; });
    // QtDBus needs a named slot to deliver to, and QAction has a ready one in trigger(). The slot
    // takes no arguments, so the signal's own are dropped and only its arrival counts.
    ASSERT_TRUE(
        m_host->connect(ItemService(), "/MenuBar", "com.canonical.dbusmenu", "LayoutUpdated", &heard, SLOT(trigger())));
    // Yields the revision and the tree from one reply, so the two belong together.
    const auto layout = [this] {
        const QDBusMessage answer = CallMenu("GetLayout", {0, -1, QStringList()});
        return std::make_pair(answer.arguments().value(0).toUInt(),
                              qdbus_cast<DBusMenuLayoutItem>(answer.arguments().value(1)));
    };
    const auto [revision, before] = layout();
    // Kept as a host would keep it from the menu it last read, to be used after the rows have
    // changed.
    const int oldRefresh = before.children.first().id;

    // New rates: a row of text and a separator come before the commands.
    m_menu.clear();
    m_menu.addAction("Date: 2026-12-15")->setEnabled(false);
    m_menu.addSeparator();
    m_menu.addAction("&Refresh");
    QObject::connect(m_menu.addAction("&Exit"), &QAction::triggered, [this] { ++m_exits; });
    QElapsedTimer waited;
    waited.start();
    while (announced == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Clearing the menu and adding four rows are five changes, yet the host must hear of them in a
    // single signal. The check at the end of the test would also catch a second one that came
    // late.
    EXPECT_EQ(announced, 1);

    const auto [newRevision, after] = layout();
    EXPECT_GT(newRevision, revision);
    ASSERT_EQ(after.children.size(), 4);
    EXPECT_EQ(after.children[0].properties.value("label").toString(), "Date: 2026-12-15");
    EXPECT_FALSE(after.children[0].properties.value("enabled").toBool());
    EXPECT_EQ(after.children[1].properties.value("type").toString(), "separator");
    // A click on a row of the old layout reaches nothing, whatever row is now in its place.
    const QVariant noData = QVariant::fromValue(QDBusVariant(0));
    // Refresh used to be the first row, where the date now stands. An id that was merely a
    // position would find the date row here; an error shows that the old id belongs to no current
    // row.
    EXPECT_EQ(CallMenu("Event", {oldRefresh, QStringLiteral("clicked"), noData, 0u}).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_EQ(CallMenu("Event", {after.children[3].id, QStringLiteral("clicked"), noData, 0u}).type(),
              QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_exits, 1);
    // Rows that stay as they are announce nothing.
    CallMenu("AboutToShow", {0});
    // Lets a signal sent by mistake arrive before the count is compared.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(announced, 1);
}

// What Introspect says of one interface: each method's input signature, each property's type.
struct IntrospectedInterface {
    // The map keeps names sorted, so lists compared with its keys have to be in alphabetical
    // order.
    std::map<QString, QString> methods;
    std::map<QString, QString> properties;
};

// Walks through the XML once, remembering whether it is inside the wanted interface and which
// method it is in. For a method whose arguments are marked "in" as i, i and as, the result is
// "iias"; arguments marked "out" are passed over.
IntrospectedInterface ReadIntrospection(const QString& xml, const QString& interface)
{
    IntrospectedInterface found;
    QXmlStreamReader reader(xml);
    bool inside = false;
    QString method;
    while (!reader.atEnd()) {
        reader.readNext();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement() && reader.name() == QLatin1String("interface"))
            inside = attributes.value("name") == interface;
        else if (reader.isEndElement() && reader.name() == QLatin1String("interface"))
            inside = false;
        if (!inside || !reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("method")) {
            method = attributes.value("name").toString();
            // Creates the entry even if no argument follows, so a method without input is still
            // listed, with an empty signature.
            found.methods[method];
        } else if (reader.name() == QLatin1String("signal")) {
            // A signal has arguments as well; forgetting the method keeps them from being added to
            // the one before.
            method.clear();
        } else if (reader.name() == QLatin1String("arg") && !method.isEmpty() &&
                   attributes.value("direction") == QLatin1String("in")) {
            found.methods[method] += attributes.value("type");
        } else if (reader.name() == QLatin1String("property")) {
            found.properties[attributes.value("name").toString()] = attributes.value("type").toString();
        }
    }
    // Malformed XML also ends the loop, so the error is looked for afterwards; what was read up to
    // then is still returned.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return found;
}

// The D-Bus type of a property's value as the host received it.
QString ReceivedType(const QVariant& value)
{
    // Structured values arrive as a QDBusArgument that still knows its signature. Simple ones have
    // already become Qt types, which are translated back: a bool gives "b", a string "s".
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

// A host learns from Introspect what it may call: every method named there is one the object
// dispatches, taking the arguments named there, and every property has the type named there.
TEST_F(StatusNotifierTest, TheIntrospectionNamesWhatTheItemAndTheMenuAnswer)
{
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    // The methods are listed alphabetically to match the order of the map they are compared with.
    // A method added to either interface has to be entered here too.
    const struct {
        QString path;
        QString interface;
        std::vector<QString> methods;
    } objects[] = {
        {"/StatusNotifierItem",
         "org.kde.StatusNotifierItem",
         {"Activate", "ContextMenu", "ProvideXdgActivationToken", "Scroll", "SecondaryActivate"}},
        {"/MenuBar",
         "com.canonical.dbusmenu",
         {"AboutToShow", "AboutToShowGroup", "Event", "EventGroup", "GetGroupProperties", "GetLayout", "GetProperty"}},
    };
    for (const auto& object : objects) {
        SCOPED_TRACE(object.interface.toStdString());
        const QDBusMessage xml = Call(object.path, "org.freedesktop.DBus.Introspectable", "Introspect", {});
        ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage) << xml.errorMessage().toStdString();
        const IntrospectedInterface introspected =
            ReadIntrospection(xml.arguments().value(0).toString(), object.interface);
        std::vector<QString> methods;
        for (const auto& [name, signature] : introspected.methods) {
            methods.push_back(name);
            // Called without its arguments, the method is known and names the ones it takes.
            const QDBusMessage answer = Call(object.path, object.interface, name, {});
            // This error separates a known method called wrongly from a name the object does not
            // dispatch. The check relies on each method taking at least one argument, since a call
            // without any would otherwise be valid.
            EXPECT_EQ(answer.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << name.toStdString();
            EXPECT_NE(answer.errorMessage().indexOf("type \"" + signature + "\""), -1)
                << name.toStdString() << ": " << answer.errorMessage().toStdString();
        }
        // The comparison is of whole lists, so both a missing method and an extra one fail.
        EXPECT_EQ(methods, object.methods);

        const QDBusMessage all = Call(object.path, "org.freedesktop.DBus.Properties", "GetAll", {object.interface});
        ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
        const QVariantMap values = qdbus_cast<QVariantMap>(all.arguments().value(0));
        // Equal counts, together with each received name being found among the declared ones
        // below, mean that the two sets of names are the same.
        EXPECT_EQ(values.size(), static_cast<qsizetype>(introspected.properties.size()));
        for (auto value = values.begin(); value != values.end(); ++value) {
            const auto declared = introspected.properties.find(value.key());
            // Must stop the test when the name is missing, because the next line reads through the
            // iterator.
            ASSERT_NE(declared, introspected.properties.end()) << value.key().toStdString();
            EXPECT_EQ(ReceivedType(*value), declared->second) << value.key().toStdString();
        }
    }
    // The calls without arguments above have neither disturbed the item nor left an event behind.
    EXPECT_EQ(CallItem("Activate", {3, 4}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_events, std::vector<std::string>{"activate 3,4"});
}

TEST_F(StatusNotifierTest, HidingGivesUpTheNameSoTheHostDropsTheIcon)
{
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    // Looks for the prefix without a process id; on this private bus only the item under test
    // takes such a name.
    const auto wellKnown = [this] {
        for (const QString& name : m_host->interface()->registeredServiceNames().value())
            if (name.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")))
                return name;
        return QString();
    };
    EXPECT_FALSE(wellKnown().isEmpty());
    m_item->Hide();
    // No events are processed after Hide(), so the name must already be free when it returns.
    EXPECT_TRUE(wellKnown().isEmpty());
    // Nothing is left to read under the name it was registered with.
    EXPECT_EQ(CallItem("Activate", {1, 2}).type(), QDBusMessage::ErrorMessage);
}

// The tooltip's body (escaped: waybar and xfce4-panel read it as markup), the label beside the
// icon with its signal, and the overlay of the stale mark, as a host reads them.
TEST_F(StatusNotifierTest, TheTooltipBodyTheLabelAndTheOverlayReachTheHost)
{
    StartWatcher();
    ASSERT_TRUE(m_item->Show("Pelivar"));
    WaitForRegistration();
    // Asks the item anew at each use, so the values compared are those a host would get at that
    // moment.
    const auto read = [this] {
        const QDBusMessage properties = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                                             {QStringLiteral("org.kde.StatusNotifierItem")});
        return qdbus_cast<QVariantMap>(properties.arguments().value(0));
    };
    QVariantMap item = read();
    // Before anything is set, the text properties are empty strings and the overlay an empty list.
    EXPECT_EQ(qdbus_cast<DBusToolTip>(item.value("ToolTip")).description, "");
    EXPECT_EQ(item.value("XAyatanaLabel").toString(), "");
    EXPECT_TRUE(qdbus_cast<DBusIconPixmapList>(item.value("OverlayIconPixmap")).isEmpty());

    m_item->SetTipBody("BNR rates of Mon 4 Jan 2027\nEUR 5.0960\nA & <b>");
    m_item->SetLabel("EUR 5.0960");
    QPixmap mark(16, 16);
    mark.fill(Qt::yellow);
    m_item->SetOverlay(QIcon(mark));
    item = read();
    const DBusToolTip tip = qdbus_cast<DBusToolTip>(item.value("ToolTip"));
    EXPECT_EQ(tip.title, "Pelivar");
    // Only the ampersand and the angle brackets are replaced; line breaks and figures arrive
    // unchanged. The title remains the one given to Show().
    EXPECT_EQ(tip.description, "BNR rates of Mon 4 Jan 2027\nEUR 5.0960\nA &amp; &lt;b&gt;");
    EXPECT_EQ(item.value("XAyatanaLabel").toString(), "EUR 5.0960");
    EXPECT_FALSE(qdbus_cast<DBusIconPixmapList>(item.value("OverlayIconPixmap")).isEmpty());
    // A null icon takes the overlay away again, and the list goes back to being empty.
    m_item->SetOverlay(QIcon());
    EXPECT_TRUE(qdbus_cast<DBusIconPixmapList>(read().value("OverlayIconPixmap")).isEmpty());
    // A signal does not show among the property values, so its declaration is looked for in the
    // introspection text.
    const QString introspection = Call("/StatusNotifierItem", "org.freedesktop.DBus.Introspectable", "Introspect", {})
                                      .arguments()
                                      .value(0)
                                      .toString();
    EXPECT_TRUE(introspection.contains("XAyatanaNewLabel")) << introspection.toStdString();
}

}  // namespace
}  // namespace pelivar
