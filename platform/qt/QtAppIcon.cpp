#include "platform/qt/QtAppIcon.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace pelivar {

namespace {

// A maroon coin with a white "L", in the pop-up's colours.
QPixmap DrawnIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255), std::max(1, size / 16)));
    painter.setBrush(QColor(128, 0, 0));
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(size * 5 / 8);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("L"));
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon()
{
    QIcon icon;
    // Every file there is a PNG; a name filter would compile a regular expression for nothing.
    const QStringList built = QDir(QStringLiteral(":/pelivar/icons")).entryList(QDir::Files);
    for (const QString& name : built)
        icon.addFile(QStringLiteral(":/pelivar/icons/") + name);
    if (!icon.isNull())
        return icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(DrawnIcon(size));
    return icon;
}

}  // namespace pelivar
