/*
 * Answers a tray host's D-Bus calls about the program's menu, straight from the live QMenu. A call
 * enters at handleMessage, which sends property reads to AnswerProperties and the rest to Answer;
 * Answer picks a branch by method name and argument count and builds the reply. Item ids are
 * positions in the action list, so no id table is kept, and layout, properties and clicks must all
 * use the same numbering. Clicks come back as events that trigger the matching action.
 */
#include "QtDBusMenu.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace pelivar {

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint LayoutRevision = 1;  // the items never change after the start

// "&Refresh" becomes "_Refresh": the menu protocol marks the access key with an underscore.
QString MenuLabel(const QString& caption)
{
    // Both markers are escaped by doubling, each in its own way: "Save && E&xit" gives "Save &
    // E_xit", and "my_rate" gives "my__rate", since a single underscore would be taken for an
    // access key. An ampersand at the very end has nothing to mark and is copied as it is.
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
    // In the menu protocol an empty list of names asks for all properties, not for none.
    if (names.isEmpty())
        return properties;
    QVariantMap chosen;
    for (const QString& name : names)
        if (properties.contains(name))
            chosen.insert(name, properties.value(name));
    return chosen;
}

}  // namespace

QtDBusMenu::QtDBusMenu(QMenu& menu, std::function<void()> onAboutToShow)
    : m_menu(menu), m_onAboutToShow(std::move(onAboutToShow))
{
    // The replies carry these types inside QVariants, which QtDBus can only write once they are
    // registered, so this comes before any call is answered.
    RegisterDBusTypes();
}

// This text only describes the object to callers that introspect it. Calls are matched by hand in
// Answer, so a method added or changed here needs the same change there, argument count included.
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

// Returning false tells QtDBus that the message was not handled here. A method call that Answer
// does not know still counts as handled, because it gets an error reply of its own.
bool QtDBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // The answer is built before the reply flag is looked at, because building it also does the
    // work: a click sent without wanting a reply must still trigger its action.
    const QDBusMessage answer =
        message.interface() == PropertiesInterface ? AnswerProperties(message, MenuProperties()) : Answer(message);
    if (!message.isReplyRequired())
        return true;
    // send() is not const, so it is called on a copy, which refers to the same bus connection.
    return QDBusConnection(connection).send(answer);
}

// Runs the call and returns its reply. A known name with the wrong number of arguments matches no
// branch and ends in the UnknownMethod error, so the branches can index their arguments freely.
QDBusMessage QtDBusMenu::Answer(const QDBusMessage& message)
{
    const QList<QVariant> in = message.arguments();
    const QString member = message.member();
    if (member == QLatin1String("GetLayout") && in.size() == 3) {
        const DBusMenuLayoutItem layout = Layout(in[0].toInt(), in[1].toInt());
        return message.createReply({LayoutRevision, QVariant::fromValue(layout)});
    }
    if (member == QLatin1String("GetGroupProperties") && in.size() == 2) {
        const QStringList names = qdbus_cast<QStringList>(in[1]);
        DBusMenuItemPropertiesList found;
        // The root has no action, so it needs its own test beside ActionOf. Ids outside the menu
        // are left out of the reply: with three actions, a request for 0, 2 and 9 returns 0 and 2.
        for (int id : qdbus_cast<QList<int>>(in[0]))
            if (id == 0 || ActionOf(id))
                found.append({id, OnlyNamed(ItemProperties(id), names)});
        return message.createReply(QVariant::fromValue(found));
    }
    if (member == QLatin1String("GetProperty") && in.size() == 2) {
        const QVariant value = ItemProperties(in[0].toInt()).value(in[1].toString());
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }
    if (member == QLatin1String("Event") && in.size() == 4) {
        RunEvent(in[0].toInt(), in[1].toString());
        return message.createReply();
    }
    if (member == QLatin1String("EventGroup") && in.size() == 1) {
        // An array of structures has no registered type here, so it arrives as a raw QDBusArgument
        // and is taken apart by hand.
        const QDBusArgument events = in[0].value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString event;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            // The reads must follow the (isvu) signature in order; the data and the time stamp are
            // read but not used.
            events >> id >> event >> data >> timestamp;
            events.endStructure();
            RunEvent(id, event);
        }
        events.endArray();
        return message.createReply(QVariant::fromValue(QList<int>()));
    }
    if (member == QLatin1String("AboutToShow") && in.size() == 1) {
        // From the first such call on, RunEvent ignores "opened"; otherwise the callback would run
        // twice for one showing of the menu.
        m_hostSendsAboutToShow = true;
        AboutToShow(in[0].toInt());
        return message.createReply(false);
    }
    if (member == QLatin1String("AboutToShowGroup") && in.size() == 1) {
        m_hostSendsAboutToShow = true;
        for (int id : qdbus_cast<QList<int>>(in[0]))
            AboutToShow(id);
        return message.createReply({QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())});
    }
    return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method: ") + member);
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

DBusMenuLayoutItem QtDBusMenu::Layout(int id, int depth) const
{
    DBusMenuLayoutItem item{id, ItemProperties(id), {}};
    // Only the root has children, so the recursion ends one level down. Depth 0 asks for the item
    // alone, and -1, the protocol's "no limit", passes because it is not 0. The child id is i + 1,
    // as 0 is taken by the root.
    if (id == 0 && depth != 0) {
        const QList<QAction*> actions = m_menu.actions();
        for (int i = 0; i < actions.size(); ++i)
            item.children.append(Layout(i + 1, depth - 1));
    }
    return item;
}

QVariantMap QtDBusMenu::ItemProperties(int id) const
{
    // This property tells the host that the root holds a submenu to draw.
    if (id == 0)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    QAction* action = ActionOf(id);
    if (!action)
        return {};
    return {
        {QStringLiteral("label"), MenuLabel(action->text())},
        {QStringLiteral("enabled"), action->isEnabled()},
        {QStringLiteral("visible"), action->isVisible()},
    };
}

QAction* QtDBusMenu::ActionOf(int id) const
{
    // The list is read afresh on each call, so an id means the action's present position. With
    // three actions, id 3 gives actions[2], while 0 and 4 give nullptr, which callers must check.
    const QList<QAction*> actions = m_menu.actions();
    return id >= 1 && id <= actions.size() ? actions[id - 1] : nullptr;
}

// The callback belongs to the menu as a whole, so ids of single items do nothing, even when a
// group call names several of them.
void QtDBusMenu::AboutToShow(int id)
{
    if (id == 0 && m_onAboutToShow)
        m_onAboutToShow();
}

// Hosts that never ask AboutToShow still say "opened" when the menu appears.
void QtDBusMenu::RunEvent(int id, const QString& event)
{
    if (event == QLatin1String("clicked")) {
        // Directly connected slots run inside trigger(), before Answer creates its reply. A click
        // on the root or on an unknown id finds no action and is ignored.
        if (QAction* action = ActionOf(id))
            action->trigger();
    } else if (event == QLatin1String("opened") && id == 0 && !m_hostSendsAboutToShow) {
        AboutToShow(0);
    }
}

}  // namespace pelivar
