#pragma once
// The program's notices as org.freedesktop.Notifications shows them (GNOME Shell, Plasma,
// xfce4-notifyd, mako, dunst), over the program's own session-bus connection: each replaces the
// one before while that is up, none makes a sound, and a click on it (the default action, or
// the one button on servers without one) is reported. A bus without such a server, or one that
// refuses, leaves the program as it was.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace pelivar {

class QtNotifications : public QObject {
    Q_OBJECT

public:
    // desktopEntry: the installed desktop file's name without ".desktop", which GNOME keys its
    // per-application switch and the notice's icon on.
    QtNotifications(QDBusConnection bus, QString desktopEntry, std::function<void()> onClick);

    // Sent without waiting for the server; buttonText labels the one action button.
    void Show(const QString& title, const QString& body, bool quiet, const QString& buttonText);
    // Closes the notice shown, when it is up.
    void Close();

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

    // The slots' section is moc's; the members' below it.
private:  // NOLINT(readability-redundant-access-specifiers)
    QDBusConnection m_bus;
    QString m_desktopEntry;
    std::function<void()> m_onClick;
    // The server's id of the notice shown, 0 while none is up; the next one replaces it.
    uint m_shown = 0;
    // Counts the notices sent, so that an answer to an older one does not overwrite m_shown.
    unsigned m_sent = 0;
    unsigned m_answered = 0;
    bool m_closeWhenShown = false;
};

}  // namespace pelivar
