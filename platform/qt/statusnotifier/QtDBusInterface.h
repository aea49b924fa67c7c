#pragma once
// A D-Bus interface written once, as a table: its methods with the arguments each takes and
// gives and the step that answers it, its signals, and its read-only properties. Calls are
// dispatched from the table and the introspection tray hosts read is built from it, so what a
// host is told is what it gets.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace pelivar {

struct DBusArgument {
    QString name;
    QString type;  // a D-Bus signature: "i", "a(isvu)"
};

struct DBusMethod {
    QString name;
    QList<DBusArgument> in;
    QList<DBusArgument> out;
    // The answer to a call with the arguments of `in`; an empty reply when not set.
    std::function<QDBusMessage(const QDBusMessage& call)> answer;
    // Runs once the answer is sent: a click that may open a modal dialog, which the host
    // must not wait for.
    std::function<void(const QDBusMessage& call)> afterAnswer;
};

struct DBusSignal {
    QString name;
    QList<DBusArgument> arguments;
};

struct DBusInterface {
    QString name;
    QList<DBusMethod> methods;
    QList<DBusSignal> signalList;
    // The read-only properties as they are now: org.freedesktop.DBus.Properties answers with
    // them, and the introspection gives their types.
    std::function<QVariantMap()> properties;
};

// The arguments' types run together: the signature of a call that passes them.
QString Signature(const QList<DBusArgument>& arguments);

// Answers a method call to the interface, or to its properties through
// org.freedesktop.DBus.Properties: an unknown method with UnknownMethod, a call whose arguments
// are not those the method takes with InvalidArgs. False for a message that is no method call,
// for org.freedesktop.DBus.Introspectable (Qt answers it from introspect()), and when the
// answer could not be sent.
bool Dispatch(const DBusInterface& interface, const QDBusMessage& message, const QDBusConnection& connection);

// The interface's <interface> element, as QDBusVirtualObject::introspect returns it.
QString Introspection(const DBusInterface& interface);

}  // namespace pelivar
