#pragma once
// Later starts of the program reach the running one through a name of its own on the user's
// session bus: the running program owns it and answers its Show method; a later start calls it.
// Only the user's own processes reach the session bus, and Show takes no arguments.

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <functional>
#include <string>

namespace pelivar {

class QtLaterStarts : public QDBusVirtualObject {
public:
    // The bus name of an instance lock's name ("pelivar-0123abcd..."), on the bus's rules.
    static QString ServiceName(const std::string& name);
    // From a later start: calls Show of the program owning the name; true when it answered.
    static bool Ask(QDBusConnection bus, const std::string& name);

    // Owns the name and runs onShow for each Show. A program whose bus goes ends its event loop:
    // a later start on the new bus could not reach it, and its lock would refuse that start.
    bool Answer(QDBusConnection bus, const std::string& name, std::function<void()> onShow);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    std::function<void()> m_onShow;
};

}  // namespace pelivar
