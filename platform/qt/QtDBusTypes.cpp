/*
 * Teaches QtDBus to write and read the structures of the tray icon and its menu, and holds two
 * helpers for building replies. The stream operators come in pairs: the order of the fields in
 * operator<< is the layout on the wire, and the matching operator>> must read the same order.
 * RegisterDBusTypes ties those operators to the types and has to run before a value of such a type
 * is sent or cast from a message.
 */
#include "QtDBusTypes.h"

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
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
}

DBusIconPixmapList ToDBusPixmaps(const QIcon& icon)
{
    DBusIconPixmapList pixmaps;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // ARGB32 keeps the colours unmultiplied by alpha and gives one 32-bit value per pixel,
        // which the loop below relies on.
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        // The size is taken from the image and not from the request, since QIcon may return a
        // smaller pixmap than asked for.
        DBusIconPixmap pixmap{image.width(), image.height(), {}};
        pixmap.pixels.reserve(image.width() * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const quint32 argb = line[x];
                // The bytes go out highest first, as alpha, red, green, blue, whatever the
                // machine's byte order. Opaque maroon, 0xFF800000, becomes FF 80 00 00; copying
                // the memory of a little-endian machine would give 00 00 80 FF.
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

// Serves the standard properties interface from a ready map. Get takes the interface name first
// and the property name second, hence in[1]; an unknown property, or any member other than Get and
// GetAll, gets the error reply.
QDBusMessage AnswerProperties(const QDBusMessage& call, const QVariantMap& properties)
{
    const QList<QVariant> in = call.arguments();
    if (call.member() == QLatin1String("GetAll"))
        return call.createReply(properties);
    if (call.member() == QLatin1String("Get") && in.size() == 2 && properties.contains(in[1].toString()))
        return call.createReply(QVariant::fromValue(QDBusVariant(properties.value(in[1].toString()))));
    return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property"));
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
    // A D-Bus structure cannot contain its own type, so the children travel as an array of
    // variants, each wrapping a whole item. Writing a child comes back to this operator for its
    // own children.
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
    // The target may hold children from an earlier read, and append would add to them.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The cast runs this operator again on the unwrapped child, so deeper levels are read the
        // same way.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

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
