#include "platform/qt/QtDrawnWindow.h"

#include <algorithm>

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "platform/qt/QtConvert.h"

namespace pelivar {

namespace {

class QtCanvas : public Canvas {
public:
    explicit QtCanvas(QPainter& painter) : m_painter(painter) {}

    void FillRect(const Rect& rect, Color color) override { m_painter.fillRect(ToQRect(rect), ToQColor(color)); }

    void FrameRect(const Rect& rect, Color color) override
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(QPen(ToQColor(color), 1));
        m_painter.setBrush(Qt::NoBrush);
        // QPainter's outline of a w x h rectangle covers w + 1 x h + 1 pixels.
        m_painter.drawRect(rect.left, rect.top, rect.width - 1, rect.height - 1);
    }

    void DrawPolyline(const std::vector<Point>& points, Color color, int width) override
    {
        QPolygon polygon(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
        // Straight axis lines stay crisp; only slanting lines are smoothed. Bevelled joins: at two
        // pixels they look as round ones, and a five-year line has a join every pixel or two,
        // which round ones cost half of a repaint.
        m_painter.setRenderHint(QPainter::Antialiasing, width > 1);
        m_painter.setPen(QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        m_painter.drawPolyline(polygon);
    }

    void DrawText(const std::string& text, Point topLeft, const Font& font, Color color) override
    {
        const QFont qfont = ToQFont(font);
        m_painter.setFont(qfont);
        m_painter.setPen(ToQColor(color));
        const QFontMetrics metrics(qfont);
        m_painter.drawText(topLeft.x, topLeft.y + metrics.ascent(), ToQString(text));
    }

private:
    QPainter& m_painter;
};

}  // namespace

QtDrawnWindow::QtDrawnWindow()
{
    setMouseTracking(true);
    // The form fills every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtDrawnWindow::SetTitle(const std::string& title)
{
    setWindowTitle(ToQString(title));
}

namespace {

// The frame is not known before the window manager has framed the window: room for a usual
// title bar and border is kept.
constexpr int FrameWidth = 16;
constexpr int FrameHeight = 40;

}  // namespace

void QtDrawnWindow::SetClientSize(Size size)
{
    resize(size.width, size.height);
    // A shown window that grows stays on its screen.
    if (isVisible()) {
        if (QScreen* screen = this->screen())
            FitInto(screen->availableGeometry(), false);
    }
}

void QtDrawnWindow::FitInto(const QRect& area, bool centre)
{
    resize(std::min(width(), area.width() - FrameWidth), std::min(height(), area.height() - FrameHeight));
    const int right = area.left() + std::max(0, area.width() - FrameWidth - width());
    const int bottom = area.top() + std::max(0, area.height() - FrameHeight - height());
    if (centre)
        move((area.left() + right) / 2, (area.top() + bottom) / 2);
    else
        move(std::clamp(x(), area.left(), right), std::clamp(y(), area.top(), bottom));
}

void QtDrawnWindow::Show()
{
    if (!m_placed) {
        // Centred on the screen under the pointer, the first time only: later the user's place stays.
        m_placed = true;
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            FitInto(screen->availableGeometry(), true);
    }
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool QtDrawnWindow::Visible() const
{
    return isVisible();
}

void QtDrawnWindow::Repaint()
{
    update();
}

Size QtDrawnWindow::TextSize(const std::string& text, const Font& font) const
{
    const QFontMetrics metrics(ToQFont(font));
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

WindowColors QtDrawnWindow::Colors() const
{
    const QPalette& colors = palette();
    auto color = [&](QPalette::ColorRole role) {
        const QColor c = colors.color(QPalette::Active, role);
        return Color{static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                     static_cast<unsigned char>(c.blue())};
    };
    // The charts are content, like a list's: Base and Text, not the dialogs' Window.
    return {color(QPalette::Base), color(QPalette::Text), color(QPalette::Button), color(QPalette::ButtonText)};
}

void QtDrawnWindow::changeEvent(QEvent* event)
{
    // A new palette (the desktop switched to dark) is drawn at once.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

void QtDrawnWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QtCanvas canvas(painter);
    if (m_onPaint)
        m_onPaint(canvas, {width(), height()});
}

void QtDrawnWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_onPointer)
        m_onPointer(Point{event->position().toPoint().x(), event->position().toPoint().y()});
}

void QtDrawnWindow::leaveEvent(QEvent*)
{
    if (m_onPointer)
        m_onPointer(std::nullopt);
}

void QtDrawnWindow::wheelEvent(QWheelEvent* event)
{
    // 120 eighths of a degree make one notch.
    m_wheelRest += event->angleDelta().y();
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    event->accept();
    if (steps != 0 && m_onWheel)
        m_onWheel(steps);
}

void QtDrawnWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onClick)
        m_onClick({event->position().toPoint().x(), event->position().toPoint().y()});
}

}  // namespace pelivar
