#pragma once
// Conversions between the toolkit's plain types and Qt's. The program's 8-bit text is UTF-8 here.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

inline QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text)
{
    return text.toUtf8().toStdString();
}

inline QColor ToQColor(Color color)
{
    return QColor(color.red, color.green, color.blue);
}

inline QRect ToQRect(const Rect& rect)
{
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

// A missing family falls back to the system's sans-serif face at the same pixel height.
inline QFont ToQFont(const Font& font)
{
    QFont qfont(ToQString(font.name));
    qfont.setStyleHint(QFont::SansSerif);
    if (font.pixelHeight > 0)
        qfont.setPixelSize(font.pixelHeight);
    qfont.setBold(font.bold);
    qfont.setUnderline(font.underline);
    return qfont;
}

}  // namespace pelivar
