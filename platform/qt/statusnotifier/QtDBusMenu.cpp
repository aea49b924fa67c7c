#include "platform/qt/statusnotifier/QtDBusMenu.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QHash>
#include <QTimer>

namespace pelivar {

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Where an action keeps the id hosts know it by.
const char* const IdProperty = "pelivarDBusMenuId";

// The methods and the arguments each takes.
const QHash<QString, QString> MenuMethodSignatures = {
    {QStringLiteral("GetLayout"), QStringLiteral("iias")},
    {QStringLiteral("GetGroupProperties"), QStringLiteral("aias")},
    {QStringLiteral("GetProperty"), QStringLiteral("is")},
    {QStringLiteral("Event"), QStringLiteral("isvu")},
    {QStringLiteral("EventGroup"), QStringLiteral("a(isvu)")},
    {QStringLiteral("AboutToShow"), QStringLiteral("i")},
    {QStringLiteral("AboutToShowGroup"), QStringLiteral("ai")},
};

// "&Refresh" becomes "_Refresh": the menu protocol marks the access key with an underscore.
QString MenuLabel(const QString& caption)
{
    QString label;
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == u'&' && i + 1 < caption.size()) {
            label += caption[i + 1] == u'&' ? QStringLiteral("&") : QStringLiteral("_") + caption[i + 1];
            ++i;
        } else if (c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QVariantMap OnlyNamed(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap chosen;
    for (const QString& name : names)
        if (properties.contains(name))
            chosen.insert(name, properties.value(name));
    return chosen;
}

}  // namespace

QtDBusMenu::QtDBusMenu(QMenu& menu, std::function<void()> onOpened, std::function<void(bool closed)> onShowOrClose)
    : m_menu(menu), m_onOpened(std::move(onOpened)), m_onShowOrClose(std::move(onShowOrClose))
{
    RegisterDBusTypes();
    m_layoutSeen = LayoutSummary();
    m_menu.installEventFilter(this);
}

void QtDBusMenu::Publish(const QDBusConnection& bus, const QString& path)
{
    m_bus = bus;
    m_path = path;
}

// Rows come and go one by one while the menu is refilled: looked at once it is done.
bool QtDBusMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_menu && !m_checkQueued &&
        (type == QEvent::ActionAdded || type == QEvent::ActionRemoved || type == QEvent::ActionChanged)) {
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            CheckLayout();
        });
    }
    return false;
}

bool QtDBusMenu::CheckLayout()
{
    const QString layout = LayoutSummary();
    if (layout == m_layoutSeen)
        return false;
    m_layoutSeen = layout;
    ++m_revision;
    if (m_bus) {
        QDBusMessage signal = QDBusMessage::createSignal(m_path, QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("LayoutUpdated"));
        signal << m_revision << 0;
        m_bus->send(signal);
    }
    return true;
}

// Everything of the rows a host shows, to tell whether they changed.
QString QtDBusMenu::LayoutSummary() const
{
    QString summary;
    for (QAction* action : m_menu.actions()) {
        summary += QStringLiteral("%1|%2|%3|%4|%5\n")
                       .arg(IdOf(action))
                       .arg(action->isSeparator())
                       .arg(action->isEnabled())
                       .arg(action->isVisible())
                       .arg(action->text());
    }
    return summary;
}

QString QtDBusMenu::introspect(const QString&) const
{
    return QStringLiteral(R"xml(<interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
    <arg type="i" name="parentId" direction="in"/>
    <arg type="i" name="recursionDepth" direction="in"/>
    <arg type="as" name="propertyNames" direction="in"/>
    <arg type="u" name="revision" direction="out"/>
    <arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
    <arg type="ai" name="ids" direction="in"/>
    <arg type="as" name="propertyNames" direction="in"/>
    <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
    <arg type="i" name="id" direction="in"/>
    <arg type="s" name="name" direction="in"/>
    <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
    <arg type="i" name="id" direction="in"/>
    <arg type="s" name="eventId" direction="in"/>
    <arg type="v" name="data" direction="in"/>
    <arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
    <arg type="a(isvu)" name="events" direction="in"/>
    <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
    <arg type="i" name="id" direction="in"/>
    <arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
    <arg type="ai" name="ids" direction="in"/>
    <arg type="ai" name="updatesNeeded" direction="out"/>
    <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
    <arg type="a(ia{sv})" name="updatedProps" direction="out"/>
    <arg type="a(ias)" name="removedProps" direction="out"/>
  </signal>
  <signal name="LayoutUpdated">
    <arg type="u" name="revision" direction="out"/>
    <arg type="i" name="parent" direction="out"/>
  </signal>
  <signal name="ItemActivationRequested">
    <arg type="i" name="id" direction="out"/>
    <arg type="u" name="timestamp" direction="out"/>
  </signal>
</interface>
)xml");
}

bool QtDBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QDBusMessage answer =
        message.interface() == PropertiesInterface ? AnswerProperties(message, MenuProperties()) : Answer(message);
    if (!message.isReplyRequired())
        return true;
    return QDBusConnection(connection).send(answer);
}

QDBusMessage QtDBusMenu::Answer(const QDBusMessage& message)
{
    const QString member = message.member();
    // Every argument is read as what the signature promised: anything else is refused first.
    const QString expected = MenuMethodSignatures.value(member, QStringLiteral("?"));
    if (expected == QLatin1String("?"))
        return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method: ") + member);
    if (message.signature() != expected)
        return WrongSignature(message, expected);
    const QList<QVariant> in = message.arguments();
    if (member == QLatin1String("GetLayout")) {
        const int id = in[0].toInt();
        if (!ItemExists(id))
            return NoSuchItem(message, id);
        const DBusMenuLayoutItem layout = Layout(id, in[1].toInt());
        return message.createReply({m_revision, QVariant::fromValue(layout)});
    }
    if (member == QLatin1String("GetGroupProperties")) {
        const QStringList names = qdbus_cast<QStringList>(in[1]);
        DBusMenuItemPropertiesList found;
        for (int id : qdbus_cast<QList<int>>(in[0]))
            if (ItemExists(id))
                found.append({id, OnlyNamed(ItemProperties(id), names)});
        return message.createReply(QVariant::fromValue(found));
    }
    if (member == QLatin1String("GetProperty")) {
        const int id = in[0].toInt();
        if (!ItemExists(id))
            return NoSuchItem(message, id);
        const QVariantMap properties = ItemProperties(id);
        const QString name = in[1].toString();
        if (!properties.contains(name))
            return message.createErrorReply(QDBusError::InvalidArgs,
                                            QStringLiteral("Menu item %1 has no property %2").arg(id).arg(name));
        return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
    }
    if (member == QLatin1String("Event")) {
        const int id = in[0].toInt();
        if (!ItemExists(id))
            return NoSuchItem(message, id);
        RunEvent(id, in[1].toString());
        return message.createReply();
    }
    if (member == QLatin1String("EventGroup")) {
        QList<int> unknown;
        const QDBusArgument events = in[0].value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString event;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            events >> id >> event >> data >> timestamp;
            events.endStructure();
            if (ItemExists(id))
                RunEvent(id, event);
            else
                unknown.append(id);
        }
        events.endArray();
        return message.createReply(QVariant::fromValue(unknown));
    }
    if (member == QLatin1String("AboutToShow")) {
        const int id = in[0].toInt();
        if (!ItemExists(id))
            return NoSuchItem(message, id);
        if (m_onShowOrClose)
            m_onShowOrClose(false);
        return message.createReply(CheckLayout());
    }
    // AboutToShowGroup: the rows kept back go in first; those the opening changes then reach the
    // open menu as they would after any other host's opening (GTK's hosts draw a menu whose rows
    // grow during its opening cut and scrolled).
    if (m_onShowOrClose)
        m_onShowOrClose(false);
    QList<int> unknown;
    for (int id : qdbus_cast<QList<int>>(in[0])) {
        if (!ItemExists(id))
            unknown.append(id);
        else if (id == 0)
            Opened(true);
    }
    const QList<int> updated = CheckLayout() ? QList<int>{0} : QList<int>();
    return message.createReply({QVariant::fromValue(updated), QVariant::fromValue(unknown)});
}

bool QtDBusMenu::ItemExists(int id) const
{
    return id == 0 || ActionOf(id);
}

QDBusMessage QtDBusMenu::NoSuchItem(const QDBusMessage& message, int id)
{
    return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such menu item: %1").arg(id));
}

QVariantMap QtDBusMenu::MenuProperties()
{
    return {
        {QStringLiteral("Version"), 3u},
        {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
        {QStringLiteral("Status"), QStringLiteral("normal")},
        {QStringLiteral("IconThemePath"), QStringList()},
    };
}

// A negative depth asks for the whole tree; the menu has one level below the root.
DBusMenuLayoutItem QtDBusMenu::Layout(int id, int depth) const
{
    DBusMenuLayoutItem item{id, ItemProperties(id), {}};
    if (id == 0 && depth != 0) {
        for (QAction* action : m_menu.actions()) {
            const int childId = IdOf(action);
            item.children.append({childId, ItemProperties(childId), {}});
        }
    }
    return item;
}

QVariantMap QtDBusMenu::ItemProperties(int id) const
{
    if (id == 0)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    QAction* action = ActionOf(id);
    if (!action)
        return {};
    if (action->isSeparator())
        return {{QStringLiteral("type"), QStringLiteral("separator")},
                {QStringLiteral("visible"), action->isVisible()}};
    return {
        {QStringLiteral("label"), MenuLabel(action->text())},
        {QStringLiteral("enabled"), action->isEnabled()},
        {QStringLiteral("visible"), action->isVisible()},
    };
}

QAction* QtDBusMenu::ActionOf(int id) const
{
    if (id <= 0)
        return nullptr;
    for (QAction* action : m_menu.actions())
        if (IdOf(action) == id)
            return action;
    return nullptr;
}

int QtDBusMenu::IdOf(QAction* action) const
{
    const QVariant id = action->property(IdProperty);
    if (id.isValid())
        return id.toInt();
    action->setProperty(IdProperty, ++m_lastId);
    return m_lastId;
}

// How hosts open the menu: xfce4-panel and waybar ask AboutToShowGroup and say nothing more;
// Plasma asks AboutToShow, then says "opened"; GNOME's AppIndicator says "opened", then asks
// AboutToShow. A lone AboutToShow is no sign of a user: GNOME's extension asks it once as it
// sets the item up. So an opening is an AboutToShowGroup or an "opened", and the "opened" of a
// host that asked AboutToShowGroup first belongs to the same opening.
void QtDBusMenu::Opened(bool askedAsGroup)
{
    if (!askedAsGroup && m_openedByGroup) {
        m_openedByGroup = false;
        return;
    }
    m_openedByGroup = askedAsGroup;
    if (m_onOpened)
        m_onOpened();
}

void QtDBusMenu::RunEvent(int id, const QString& event)
{
    if (event == QLatin1String("clicked")) {
        if (QAction* action = ActionOf(id))
            action->trigger();
    } else if (event == QLatin1String("opened") && id == 0) {
        Opened(false);
    } else if (event == QLatin1String("closed") && id == 0 && m_onShowOrClose) {
        m_onShowOrClose(true);
    }
}

}  // namespace pelivar
