#pragma once
// The D-Bus structures the StatusNotifier item and its menu exchange with tray hosts.

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QIcon;

namespace pelivar {

// One image of an icon (iiay): width, height and ARGB32 pixels in network byte order.
struct DBusIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using DBusIconPixmapList = QList<DBusIconPixmap>;

// A tooltip (sa(iiay)ss): icon name, icon images, title, description.
struct DBusToolTip {
    QString iconName;
    DBusIconPixmapList pixmaps;
    QString title;
    QString description;
};

// A menu item, its properties and its children ((ia{sv}av)); children travel as variants.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// The properties of one menu item ((ia{sv})).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// Makes the types above known to Qt's D-Bus marshalling; safe to call more than once.
void RegisterDBusTypes();

// The icon's images at the sizes tray hosts ask for.
DBusIconPixmapList ToDBusPixmaps(const QIcon& icon);

// The InvalidArgs error a call with other arguments than the method takes is answered with.
QDBusMessage WrongSignature(const QDBusMessage& call, const QString& expected);

// The interface through which every object's properties are read.
inline const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The answer to an org.freedesktop.DBus.Properties call (Get, GetAll) on an object with these
// read-only properties.
QDBusMessage AnswerProperties(const QDBusMessage& call, const QVariantMap& properties);

QDBusArgument& operator<<(QDBusArgument& argument, const DBusIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);

}  // namespace pelivar

Q_DECLARE_METATYPE(pelivar::DBusIconPixmap)
Q_DECLARE_METATYPE(pelivar::DBusToolTip)
Q_DECLARE_METATYPE(pelivar::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(pelivar::DBusMenuItemProperties)
