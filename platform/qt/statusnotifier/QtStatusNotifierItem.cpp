#include "platform/qt/statusnotifier/QtStatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace pelivar {

namespace {

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

bool QtStatusNotifierItem::WatcherRunning(QDBusConnection bus)
{
    // The connection is tested first because interface() can give null without one.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService))
        return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(WatcherService, WatcherPath, PropertiesInterface, QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks for two seconds at most; a timeout or an error comes back as a message of another
    // type and counts as no host.
    const QDBusMessage answer = bus.call(get, QDBus::Block, 2000);
    // Get wraps its value in a D-Bus variant, hence the two steps to the bool. A reply of another
    // shape gives an invalid variant, which reads as false.
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

QtStatusNotifierItem::QtStatusNotifierItem(QDBusConnection bus, const QIcon& icon, OnClick onClick)
    : m_bus(std::move(bus)), m_icon(icon), m_onClick(std::move(onClick)), m_interface(Interface())
{
    RegisterDBusTypes();
    // One item per connection, named as hosts expect.
    static int s_items = 0;
    m_serviceName =
        QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_items);
    // A panel restarted by the user brings a new watcher that knows no items yet.
    m_watcherWatch =
        std::make_unique<QDBusServiceWatcher>(WatcherService, m_bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(m_watcherWatch.get(), &QDBusServiceWatcher::serviceRegistered, m_watcherWatch.get(), [this] {
        if (m_shown)
            RegisterWithWatcher();
    });
}

QtStatusNotifierItem::~QtStatusNotifierItem()
{
    // The bus name belongs to the connection, which may live on after the item, so it has to be
    // released here.
    Hide();
}

void QtStatusNotifierItem::SetMenu(QtDBusMenu* menu)
{
    // Change the menu only while the item is hidden: Show does the exporting, and Hide looks at
    // the current pointer to decide whether MenuPath is to be unregistered.
    m_menu = menu;
}

bool QtStatusNotifierItem::Show(const QString& tip)
{
    m_tip = tip;
    // On a shown item only the stored tip changes and no signal goes out; SetTip is the call that
    // tells the host.
    if (m_shown)
        return true;
    // The objects go up before the watcher is called, since a host may read the properties as soon
    // as it hears of the item.
    if (!m_bus.registerVirtualObject(ItemPath, this))
        return false;
    if (m_menu)
        m_menu->Publish(m_bus, MenuPath);
    // Each failure from here on takes back the registrations made before it and leaves m_shown
    // false, so Show can be tried again.
    if (m_menu && !m_bus.registerVirtualObject(MenuPath, m_menu)) {
        m_bus.unregisterObject(ItemPath);
        return false;
    }
    if (!m_bus.registerService(m_serviceName)) {
        m_bus.unregisterObject(ItemPath);
        m_bus.unregisterObject(MenuPath);
        return false;
    }
    m_shown = true;
    RegisterWithWatcher();
    return true;
}

void QtStatusNotifierItem::SetTip(const QString& tip)
{
    m_tip = tip;
    if (m_shown) {
        // Two signals, because Properties serves the tip both as the ToolTip text and as the
        // Title.
        Signal(QStringLiteral("NewToolTip"));
        Signal(QStringLiteral("NewTitle"));
    }
}

void QtStatusNotifierItem::SetTipBody(const QString& body)
{
    if (body == m_tipBody)
        return;
    m_tipBody = body;
    if (m_shown)
        Signal(QStringLiteral("NewToolTip"));
}

void QtStatusNotifierItem::SetLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    if (m_shown)
        Signal(QStringLiteral("XAyatanaNewLabel"), {m_label, m_label});
}

void QtStatusNotifierItem::SetOverlay(const QIcon& overlay)
{
    if (overlay.isNull() && m_overlay.isNull())
        return;
    m_overlay = overlay;
    if (m_shown)
        Signal(QStringLiteral("NewOverlayIcon"));
}

// Giving up the bus name is what tells the host the item is gone.
void QtStatusNotifierItem::Hide()
{
    // Makes a repeated call harmless: the destructor comes here again after an explicit Hide.
    if (!m_shown)
        return;
    m_shown = false;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(ItemPath);
    if (m_menu)
        m_bus.unregisterObject(MenuPath);
}

void QtStatusNotifierItem::RegisterWithWatcher()
{
    // The watcher's interface is named like its service, so one constant fills both places.
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // Registered under the connection's unique name, not the well-known one: GNOME's AppIndicator
    // extension watches a well-known name's owner while it sets the item up, and that watch
    // racing its first read of the properties drops the item on some starts. Hosts read the
    // item the same under either name.
    call << m_bus.baseService();
    // Sent without waiting: a missing answer changes nothing the program could act on.
    m_bus.send(call);
}

void QtStatusNotifierItem::Signal(const QString& name, const QList<QVariant>& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(ItemPath, ItemInterface, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

QVariantMap QtStatusNotifierItem::Properties() const
{
    const DBusIconPixmapList pixmaps = ToDBusPixmaps(m_icon);
    const QString title = QCoreApplication::applicationName();
    return {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), title},
        {QStringLiteral("Title"), m_tip},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconThemePath"), QString()},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"),
         QVariant::fromValue(m_overlay.isNull() ? DBusIconPixmapList() : ToDBusPixmaps(m_overlay))},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(DBusIconPixmapList())},
        {QStringLiteral("AttentionMovieName"), QString()},
        // The body's line ends stay: markup keeps them, and there is no tag a plain-text host would show.
        {QStringLiteral("ToolTip"), QVariant::fromValue(DBusToolTip{QString(), {}, m_tip, m_tipBody.toHtmlEscaped()})},
        {QStringLiteral("XAyatanaLabel"), m_label},
        {QStringLiteral("XAyatanaLabelGuide"), m_label},
        // Left click activates; the menu is for the right click.
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(m_menu ? MenuPath : QStringLiteral("/")))},
    };
}

bool QtStatusNotifierItem::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    return Dispatch(m_interface, message, connection);
}

QString QtStatusNotifierItem::introspect(const QString&) const
{
    return Introspection(m_interface);
}

DBusInterface QtStatusNotifierItem::Interface()
{
    const QList<DBusArgument> position = {{QStringLiteral("x"), QStringLiteral("i")},
                                          {QStringLiteral("y"), QStringLiteral("i")}};
    // Answered first: the click may open a modal dialog, and the host waits for the answer.
    const auto click = [this](bool left) {
        return [this, left](const QDBusMessage& call) {
            const QList<QVariant> in = call.arguments();
            m_onClick(left, in[0].toInt(), in[1].toInt());
        };
    };
    // All but the two clicks are answered and ignored.
    return {
        ItemInterface,
        {
            {QStringLiteral("ContextMenu"), position, {}, {}, click(false)},
            {QStringLiteral("Activate"), position, {}, {}, click(true)},
            {QStringLiteral("SecondaryActivate"), position, {}, {}, {}},
            {QStringLiteral("Scroll"),
             {{QStringLiteral("delta"), QStringLiteral("i")}, {QStringLiteral("orientation"), QStringLiteral("s")}},
             {},
             {},
             {}},
            {QStringLiteral("ProvideXdgActivationToken"), {{QStringLiteral("token"), QStringLiteral("s")}}, {}, {}, {}},
        },
        {
            {QStringLiteral("NewTitle"), {}},
            {QStringLiteral("NewIcon"), {}},
            {QStringLiteral("NewAttentionIcon"), {}},
            {QStringLiteral("NewOverlayIcon"), {}},
            {QStringLiteral("NewToolTip"), {}},
            {QStringLiteral("NewStatus"), {{QStringLiteral("status"), QStringLiteral("s")}}},
            {QStringLiteral("NewMenu"), {}},
            {QStringLiteral("XAyatanaNewLabel"),
             {{QStringLiteral("label"), QStringLiteral("s")}, {QStringLiteral("guide"), QStringLiteral("s")}}},
        },
        [this] { return Properties(); },
    };
}

}  // namespace pelivar
