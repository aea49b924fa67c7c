/*
 * Answers D-Bus calls and writes introspection XML, both from the same DBusInterface table.
 * Dispatch finds the called method by name, compares the call's signature with the table's and
 * only then runs the answer step, so a step may index and cast its arguments without checking
 * them. Properties come from the table's callback at the moment they are asked for, so the XML
 * describes their current values.
 */
#include "platform/qt/statusnotifier/QtDBusInterface.h"

#include <QDBusMetaType>
#include <QMetaType>
#include <QVariant>

#include "platform/qt/statusnotifier/QtDBusTypes.h"

namespace pelivar {

namespace {

// An empty direction leaves the attribute out, as for signals, whose arguments go one way only. An
// argument id of type i gives <arg name="id" type="i" direction="in"/> for a method's input and
// <arg name="id" type="i"/> for a signal.
QString Arguments(const QList<DBusArgument>& arguments, const QString& direction)
{
    QString xml;
    for (const DBusArgument& argument : arguments) {
        xml += QStringLiteral("<arg name=\"%1\" type=\"%2\"").arg(argument.name, argument.type);
        xml += direction.isEmpty() ? QStringLiteral("/>") : QStringLiteral(" direction=\"%1\"/>").arg(direction);
    }
    return xml;
}

}  // namespace

QString Signature(const QList<DBusArgument>& arguments)
{
    QString signature;
    for (const DBusArgument& argument : arguments)
        signature += argument.type;
    return signature;
}

bool Dispatch(const DBusInterface& interface, const QDBusMessage& message, const QDBusConnection& connection)
{
    // Introspect is left to Qt, which answers it with Introspection (through introspect()).
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
        return false;
    // Stays null for property calls and unknown methods, so nothing runs after their answer.
    const DBusMethod* method = nullptr;
    QDBusMessage answer;
    if (message.interface() == PropertiesInterface) {
        answer = AnswerProperties(message, interface.properties ? interface.properties() : QVariantMap());
    } else {
        for (const DBusMethod& known : interface.methods) {
            if (known.name == message.member())
                method = &known;
        }
        // Every argument is read as what the signature promised: anything else is refused first.
        const QString expected = method ? Signature(method->in) : QString();
        if (!method) {
            answer = message.createErrorReply(QDBusError::UnknownMethod,
                                              QStringLiteral("No such method: ") + message.member());
        } else if (message.signature() != expected) {
            answer = WrongSignature(message, expected);
            // A refused call must not reach afterAnswer below, which would read arguments of the
            // wrong types.
            method = nullptr;
        } else {
            answer = method->answer ? method->answer(message) : message.createReply();
        }
    }
    // A caller that wants no reply gets none, and the call still counts as handled. afterAnswer
    // runs whatever the result of sending.
    const bool sent = !message.isReplyRequired() || QDBusConnection(connection).send(answer);
    if (method && method->afterAnswer)
        method->afterAnswer(message);
    return sent;
}

QString Introspection(const DBusInterface& interface)
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(interface.name);
    const QVariantMap properties = interface.properties ? interface.properties() : QVariantMap();
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        // The type is read off the value itself, so a property holding a custom type needs that
        // type registered with QtDBus first.
        xml += QStringLiteral("  <property name=\"%1\" type=\"%2\" access=\"read\"/>\n")
                   .arg(property.key(), QString::fromLatin1(QDBusMetaType::typeToSignature(property->metaType())));
    }
    for (const DBusMethod& method : interface.methods) {
        xml += QStringLiteral("  <method name=\"%1\">%2%3</method>\n")
                   .arg(method.name, Arguments(method.in, QStringLiteral("in")),
                        Arguments(method.out, QStringLiteral("out")));
    }
    for (const DBusSignal& signal : interface.signalList)
        xml += QStringLiteral("  <signal name=\"%1\">%2</signal>\n").arg(signal.name, Arguments(signal.arguments, {}));
    return xml + QStringLiteral("</interface>\n");
}

}  // namespace pelivar
