/*
 * Turns the tray structures into D-Bus messages and back, and builds replies shared by objects
 * that export read-only properties. RegisterDBusTypes has to run before one of these types is put
 * into a message, since Qt finds the stream operators through that registration. Each pair of
 * operators must name the fields in the same order, because that order is the signature on the
 * bus.
 */
#include "platform/qt/statusnotifier/QtDBusTypes.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>

namespace pelivar {

void RegisterDBusTypes()
{
    qDBusRegisterMetaType<DBusIconPixmap>();
    qDBusRegisterMetaType<DBusIconPixmapList>();
    qDBusRegisterMetaType<DBusToolTip>();
    // The list of children needs no entry of its own: the item's operator writes that array
    // itself, one variant at a time.
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
}

DBusIconPixmapList ToDBusPixmaps(const QIcon& icon)
{
    DBusIconPixmapList pixmaps;
    // An icon may give a smaller image than asked for, so the width and height sent are those of
    // the image. A null icon yields an empty list.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        DBusIconPixmap pixmap{image.width(), image.height(), {}};
        // Four bytes a pixel: a 16 by 16 image takes 1024.
        pixmap.pixels.reserve(image.width() * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Read as one number, the pixel is 0xAARRGGBB on any machine, and the shifts send
                // the high byte first: 0x80FF4020 goes out as 80 FF 40 20. Copying the memory
                // would reverse the bytes on a little-endian machine.
                const quint32 argb = line[x];
                pixmap.pixels.append(static_cast<char>(argb >> 24));
                pixmap.pixels.append(static_cast<char>(argb >> 16));
                pixmap.pixels.append(static_cast<char>(argb >> 8));
                pixmap.pixels.append(static_cast<char>(argb));
            }
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// For example: GetLayout takes arguments of type "iias", not "i".
QDBusMessage WrongSignature(const QDBusMessage& call, const QString& expected)
{
    return call.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("%1 takes arguments of type \"%2\", not \"%3\"").arg(call.member(), expected, call.signature()));
}

QDBusMessage AnswerProperties(const QDBusMessage& call, const QVariantMap& properties)
{
    const QString member = call.member();
    const QList<QVariant> in = call.arguments();
    if (member == QLatin1String("GetAll")) {
        // Checked before an argument is read, so that the index into the list below is in range.
        if (call.signature() != QLatin1String("s"))
            return WrongSignature(call, QStringLiteral("s"));
        return call.createReply(properties);
    }
    if (member == QLatin1String("Get")) {
        if (call.signature() != QLatin1String("ss"))
            return WrongSignature(call, QStringLiteral("ss"));
        // The first argument is the interface name; the property's name is the second.
        const QString name = in[1].toString();
        if (!properties.contains(name))
            return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property: ") + name);
        // Get returns a variant whatever the property's type, hence the wrapping. GetAll needs
        // none, as a QVariantMap already travels as a{sv}.
        return call.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
    }
    // Refused whatever the arguments are, so the signature is not looked at.
    if (member == QLatin1String("Set"))
        return call.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("The properties are read-only"));
    return call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method: ") + member);
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusIconPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusIconPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is named up front so that an item without children still sends a valid
    // empty array of variants.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // Emptied first, so that reading into an item already in use replaces its children instead of
    // adding to them.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant holds the child still in marshalled form; the cast runs this operator on it,
        // one level deeper.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// One element of the GetGroupProperties reply; the id tells the host which row the properties
// belong to.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

}  // namespace pelivar
