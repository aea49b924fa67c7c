#include "platform/qt/QtLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include "platform/qt/QtConvert.h"
#include "ui/toolkit/ColorContrast.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

QtLabel::QtLabel(QWidget* parent, const int* offset) : QLabel(parent), m_offset(offset)
{
    // The rates text comes from outside the program: never let Qt read it as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    setContentsMargins(0, 0, 0, 0);
    // Own roles: a child would otherwise take the form's button-face role and its text colour.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

void QtLabel::SetCaption(const std::string& caption)
{
    m_lines.clear();
    for (const std::string_view line : CaptionLines(caption))
        m_lines.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    setText(m_lines.join(QLatin1Char('\n')));
}

Size QtLabel::NaturalSize() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : m_lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // QLabel lays out plain text with the font's line spacing; the last line needs only its height.
    const int height = metrics.height() + (static_cast<int>(m_lines.size()) - 1) * metrics.lineSpacing();
    return {widest, height};
}

void QtLabel::SetBounds(const Rect& bounds)
{
    const int offset = m_offset ? *m_offset : 0;
    setGeometry(bounds.left + offset, bounds.top + offset, bounds.width, bounds.height);
}

void QtLabel::SetColors(Color text, Color background)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, ToQColor(text));
    colors.setColor(QPalette::Window, ToQColor(background));
    setPalette(colors);
    setAutoFillBackground(true);
}

void QtLabel::SetFont(const Font& font)
{
    QFont shown = ToQFont(font);
    shown.setUnderline(shown.underline() || m_link);
    setFont(shown);
}

void QtLabel::MakeLink()
{
    m_link = true;
    QPalette colors = palette();
    // The palette's link colour, made readable where a dark theme keeps a dark blue.
    const auto own = [](const QColor& c) {
        return Color{static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                     static_cast<unsigned char>(c.blue())};
    };
    const Color link =
        WithContrast(own(colors.color(QPalette::Link)), own(colors.color(QPalette::Window)), TextContrast);
    colors.setColor(QPalette::WindowText, QColor(link.red, link.green, link.blue));
    setPalette(colors);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    SetHandCursor(true);
}

void QtLabel::SetAlignment(Alignment alignment)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == Alignment::Center)
        horizontal = Qt::AlignHCenter;
    else if (alignment == Alignment::Right)
        horizontal = Qt::AlignRight;
    setAlignment(horizontal | Qt::AlignTop);
}

void QtLabel::SetHandCursor(bool hand)
{
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void QtLabel::SetHint(const std::string& hint)
{
    setToolTip(ToQString(hint));
}

void QtLabel::SetOnClick(std::function<void()> onClick)
{
    m_onClick = std::move(onClick);
}

// A click is a left press and release on the label, as a push button counts it.
void QtLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void QtLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click && m_onClick)
        m_onClick();
}

}  // namespace pelivar
