#include "QtDialogSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pelivar {

void PrepareModalWindow(QWidget& window)
{
    // Window-modal without a parent blocks no other window; exec() still waits for the answer.
    window.setWindowModality(Qt::WindowModal);
}

void CentreOnScreen(QWidget& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window.move(area.left() + (area.width() - window.width()) / 2,
                area.top() + (area.height() - window.height()) / 2);
}

}  // namespace pelivar
