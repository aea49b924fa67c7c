// The smallest Qt 6 tray program there is, the yardstick for the tray program's idle memory
// (bench/run-memory.sh): a tray icon, a label pop-up on a left click and a menu, nothing else.

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(128, 0, 0));
    painter.drawEllipse(1, 1, 20, 20);
    painter.end();

    QLabel popup(QStringLiteral("Exchange rates (RON):\n   1 EUR= 5.0912\n   1 USD= 4.3870\n\nDate: 2026-12-14"),
                 nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    QTimer hide;
    hide.setSingleShot(true);
    QObject::connect(&hide, &QTimer::timeout, &popup, &QWidget::hide);

    QMenu menu;
    for (const char* item : {"&Refresh", "&Options", "&About"})
        menu.addAction(QString::fromLatin1(item));
    QObject::connect(menu.addAction(QStringLiteral("&Exit")), &QAction::triggered, &application, &QApplication::quit);

    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(QStringLiteral("Bare tray"));
    icon.setContextMenu(&menu);
    QObject::connect(&icon, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        popup.move(QCursor::pos() - QPoint(0, 100));
        // Shown afresh at every click, as the tray program's pop-up is (bench/run-gui.sh times it).
        popup.hide();
        popup.show();
        hide.start(5000);
    });
    icon.show();
    return QApplication::exec();
}
