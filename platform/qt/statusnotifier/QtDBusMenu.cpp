/*
 * Shows a QMenu's rows to tray hosts over com.canonical.dbusmenu and brings the hosts' clicks and
 * openings back to the program. Calls pass from handleMessage through Dispatch to the step named
 * in the table built by Interface. Id 0 is the menu itself; a row's id is kept on its QAction, so
 * each step finds its row by searching the live menu. Changes are noticed by comparing a text
 * summary of the rows with the last one seen; a difference raises the revision and, once Publish
 * has given a bus, sends LayoutUpdated.
 */
#include "platform/qt/statusnotifier/QtDBusMenu.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QTimer>

namespace pelivar {

namespace {

// Where an action keeps the id hosts know it by.
const char* const IdProperty = "pelivarDBusMenuId";

// "&Refresh" becomes "_Refresh": the menu protocol marks the access key with an underscore.
QString MenuLabel(const QString& caption)
{
    QString label;
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        // "&&" stands for a plain ampersand, so "Buy && &Sell" becomes "Buy & _Sell". An "&" at
        // the very end has no letter to mark and is copied as it is.
        if (c == u'&' && i + 1 < caption.size()) {
            label += caption[i + 1] == u'&' ? QStringLiteral("&") : QStringLiteral("_") + caption[i + 1];
            ++i;
        } else if (c == u'_') {
            // A single underscore would be taken for an access key mark: "a_b" goes out as "a__b".
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

// An empty list of names asks for all properties. Names the item does not have are left out
// without an error.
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

// The menu is held by reference and the table's steps capture this object, so the menu must
// outlive it.
QtDBusMenu::QtDBusMenu(QMenu& menu, std::function<void()> onOpened, std::function<void(bool closed)> onShowOrClose)
    : m_menu(menu), m_onOpened(std::move(onOpened)), m_onShowOrClose(std::move(onShowOrClose)), m_interface(Interface())
{
    RegisterDBusTypes();
    // The starting point for comparison, so the first CheckLayout reports only a real change.
    // Taking it also gives ids to the rows already there.
    m_layoutSeen = LayoutSummary();
    m_menu.installEventFilter(this);
}

// Sends nothing by itself. Until this is called, changes still raise the revision but no signal
// goes out.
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
        // One check is queued however many rows change before control returns to the event loop:
        // clearing and refilling ten rows gives twenty events and at most one LayoutUpdated.
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            CheckLayout();
        });
    }
    // True would keep the event from the menu, which has to handle its own changes.
    return false;
}

// True when the rows differ from those last seen. A change is reported once: if AboutToShow comes
// before the queued check, it finds the change and sends the signal, and the timer then finds
// nothing new.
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
        // The 0 is the parent whose layout changed: the root, so the host reads the whole menu
        // again.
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
        // A disabled row gives a line such as "3|0|0|1|&Refresh". The id is part of it, so a row
        // replaced by another with the same caption counts as a change. The caption is filled in
        // last, so a "%1" inside it is not taken for a placeholder.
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
    return Introspection(m_interface);
}

bool QtDBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    return Dispatch(m_interface, message, connection);
}

DBusInterface QtDBusMenu::Interface()
{
    const auto argument = [](const char* name, const char* type) {
        return DBusArgument{QString::fromLatin1(name), QString::fromLatin1(type)};
    };
    const auto answer = [this](QDBusMessage (QtDBusMenu::*step)(const QDBusMessage&)) {
        return [this, step](const QDBusMessage& call) { return (this->*step)(call); };
    };
    // The signatures are also the check on calls: Dispatch refuses any other, and the steps below
    // read their arguments by position relying on it. A step and its row here must change
    // together.
    return {
        QStringLiteral("com.canonical.dbusmenu"),
        {
            {QStringLiteral("GetLayout"),
             {argument("parentId", "i"), argument("recursionDepth", "i"), argument("propertyNames", "as")},
             {argument("revision", "u"), argument("layout", "(ia{sv}av)")},
             answer(&QtDBusMenu::GetLayout),
             {}},
            {QStringLiteral("GetGroupProperties"),
             {argument("ids", "ai"), argument("propertyNames", "as")},
             {argument("properties", "a(ia{sv})")},
             answer(&QtDBusMenu::GetGroupProperties),
             {}},
            {QStringLiteral("GetProperty"),
             {argument("id", "i"), argument("name", "s")},
             {argument("value", "v")},
             answer(&QtDBusMenu::GetProperty),
             {}},
            {QStringLiteral("Event"),
             {argument("id", "i"), argument("eventId", "s"), argument("data", "v"), argument("timestamp", "u")},
             {},
             answer(&QtDBusMenu::Event),
             {}},
            {QStringLiteral("EventGroup"),
             {argument("events", "a(isvu)")},
             {argument("idErrors", "ai")},
             answer(&QtDBusMenu::EventGroup),
             {}},
            {QStringLiteral("AboutToShow"),
             {argument("id", "i")},
             {argument("needUpdate", "b")},
             answer(&QtDBusMenu::AboutToShow),
             {}},
            {QStringLiteral("AboutToShowGroup"),
             {argument("ids", "ai")},
             {argument("updatesNeeded", "ai"), argument("idErrors", "ai")},
             answer(&QtDBusMenu::AboutToShowGroup),
             {}},
        },
        {
            {QStringLiteral("ItemsPropertiesUpdated"),
             {argument("updatedProps", "a(ia{sv})"), argument("removedProps", "a(ias)")}},
            {QStringLiteral("LayoutUpdated"), {argument("revision", "u"), argument("parent", "i")}},
            {QStringLiteral("ItemActivationRequested"), {argument("id", "i"), argument("timestamp", "u")}},
        },
        [] { return MenuProperties(); },
    };
}

QDBusMessage QtDBusMenu::GetLayout(const QDBusMessage& message)
{
    const QList<QVariant> in = message.arguments();
    const int id = in[0].toInt();
    if (!ItemExists(id))
        return NoSuchItem(message, id);
    const DBusMenuLayoutItem layout = Layout(id, in[1].toInt());
    // The revision goes with the layout so that the host can tell which LayoutUpdated it already
    // covers.
    return message.createReply({m_revision, QVariant::fromValue(layout)});
}

QDBusMessage QtDBusMenu::GetGroupProperties(const QDBusMessage& message)
{
    const QList<QVariant> in = message.arguments();
    const QStringList names = qdbus_cast<QStringList>(in[1]);
    DBusMenuItemPropertiesList found;
    // Ids that no longer exist are left out of the answer; one stale id does not fail the whole
    // call.
    for (int id : qdbus_cast<QList<int>>(in[0]))
        if (ItemExists(id))
            found.append({id, OnlyNamed(ItemProperties(id), names)});
    return message.createReply(QVariant::fromValue(found));
}

QDBusMessage QtDBusMenu::GetProperty(const QDBusMessage& message)
{
    const QList<QVariant> in = message.arguments();
    const int id = in[0].toInt();
    if (!ItemExists(id))
        return NoSuchItem(message, id);
    const QVariantMap properties = ItemProperties(id);
    const QString name = in[1].toString();
    if (!properties.contains(name))
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("Menu item %1 has no property %2").arg(id).arg(name));
    // The table promises a "v". Without the QDBusVariant wrapper the bare value would be sent, a
    // "b" for "enabled".
    return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
}

QDBusMessage QtDBusMenu::Event(const QDBusMessage& message)
{
    const QList<QVariant> in = message.arguments();
    const int id = in[0].toInt();
    if (!ItemExists(id))
        return NoSuchItem(message, id);
    // Events other than those RunEvent knows are ignored, and the host still gets a normal reply.
    RunEvent(id, in[1].toString());
    return message.createReply();
}

QDBusMessage QtDBusMenu::EventGroup(const QDBusMessage& message)
{
    QList<int> unknown;
    const QDBusArgument events = message.arguments()[0].value<QDBusArgument>();
    events.beginArray();
    while (!events.atEnd()) {
        int id = 0;
        QString event;
        QDBusVariant data;
        uint timestamp = 0;
        events.beginStructure();
        // Read in the order of the signature "isvu". The data and timestamp are not used but must
        // be read to get past them.
        events >> id >> event >> data >> timestamp;
        events.endStructure();
        // Looked up at each event's turn, since a click earlier in the group may have changed the
        // rows. Unknown ids are reported back while the others still run.
        if (ItemExists(id))
            RunEvent(id, event);
        else
            unknown.append(id);
    }
    events.endArray();
    return message.createReply(QVariant::fromValue(unknown));
}

QDBusMessage QtDBusMenu::AboutToShow(const QDBusMessage& message)
{
    const int id = message.arguments()[0].toInt();
    if (!ItemExists(id))
        return NoSuchItem(message, id);
    // Comes before CheckLayout so that rows let in by the callback are counted in the answer.
    if (m_onShowOrClose)
        m_onShowOrClose(false);
    return message.createReply(CheckLayout());
}

// The rows kept back go in first; those the opening changes then reach the open menu as they
// would after any other host's opening (GTK's hosts draw a menu whose rows grow during its
// opening cut and scrolled).
QDBusMessage QtDBusMenu::AboutToShowGroup(const QDBusMessage& message)
{
    if (m_onShowOrClose)
        m_onShowOrClose(false);
    QList<int> unknown;
    for (int id : qdbus_cast<QList<int>>(message.arguments()[0])) {
        // Only the root's id is an opening. A row's id is accepted but does nothing, as rows have
        // no submenus.
        if (!ItemExists(id))
            unknown.append(id);
        else if (id == 0)
            Opened(true);
    }
    // The rows are compared as one whole, so the answer names the root or nothing, never single
    // rows.
    const QList<int> updated = CheckLayout() ? QList<int>{0} : QList<int>();
    return message.createReply({QVariant::fromValue(updated), QVariant::fromValue(unknown)});
}

// The root has no QAction, so 0 has to be let through apart from the rows.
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
    // The u suffix matters: the introspected type comes from the value, and a plain 3 would be
    // announced as "i" instead of "u".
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
    // Depth 0 returns the root alone; 1 and -1 both return it with all its rows, whose own child
    // lists stay empty.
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
    // A separator has no label or enabled state, so GetProperty for its "label" is answered with
    // InvalidArgs.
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
    // Searching the menu each time means that a removed row's id stops working at once and no
    // pointer to a deleted action is kept. Rows without an id get one as the search passes them.
    for (QAction* action : m_menu.actions())
        if (IdOf(action) == id)
            return action;
    return nullptr;
}

// Gives an id at the first question and keeps it on the action, so a row that is moved, or taken
// out and put back, keeps its id. Numbers are not reused: with rows 1, 2 and 3, replacing the
// second by a new action gives 1, 4 and 3.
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
    // After AboutToShowGroup has run the callback, the "opened" that follows only clears the flag;
    // an "opened" after that is a new opening and runs it again. Repeated AboutToShowGroup calls
    // each run it.
    if (!askedAsGroup && m_openedByGroup) {
        m_openedByGroup = false;
        return;
    }
    // Set before the callback, so an "opened" handled while it runs already finds it.
    m_openedByGroup = askedAsGroup;
    if (m_onOpened)
        m_onOpened();
}

void QtDBusMenu::RunEvent(int id, const QString& event)
{
    if (event == QLatin1String("clicked")) {
        // The root has no action, so a click on id 0 does nothing.
        if (QAction* action = ActionOf(id))
            action->trigger();
    } else if (event == QLatin1String("opened") && id == 0) {
        Opened(false);
    } else if (event == QLatin1String("closed") && id == 0 && m_onShowOrClose) {
        m_onShowOrClose(true);
    }
}

}  // namespace pelivar
