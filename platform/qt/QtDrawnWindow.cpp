#include "platform/qt/QtDrawnWindow.h"

#include <algorithm>

#include <QAccessible>
#include <QCursor>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawnWindowAccessible.h"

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
    // The keyboard reaches the drawn buttons and charts through the window itself.
    setFocusPolicy(Qt::StrongFocus);
    QtDrawnWindowAccessible::Install();
}

void QtDrawnWindow::Hide()
{
    hide();
}

void QtDrawnWindow::SetAccessibleParts(const std::vector<AccessiblePart>& parts, int focused)
{
    const std::vector<AccessiblePart> before = std::move(m_parts);
    const int focusedBefore = m_focused;
    m_parts = parts;
    m_focused = focused;
    if (!QAccessible::isActive())
        return;
    // What changed, part by part; parts come and go as a whole new list.
    if (before.size() != m_parts.size()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
        for (std::size_t i = before.size(); i < m_parts.size(); ++i) {
            QAccessibleEvent created(this, QAccessible::ObjectCreated);
            created.setChild(static_cast<int>(i));
            QAccessible::updateAccessibility(&created);
        }
    }
    for (std::size_t i = 0; i < m_parts.size() && i < before.size(); ++i) {
        const auto tell = [&](QAccessible::Event what) {
            QAccessibleEvent changed(this, what);
            changed.setChild(static_cast<int>(i));
            QAccessible::updateAccessibility(&changed);
        };
        if (m_parts[i].name != before[i].name)
            tell(QAccessible::NameChanged);
        if (m_parts[i].description != before[i].description)
            tell(QAccessible::DescriptionChanged);
        if (m_parts[i].pressed != before[i].pressed) {
            QAccessible::State pressed;
            pressed.checked = true;
            QAccessibleStateChangeEvent changed(this, pressed);
            changed.setChild(static_cast<int>(i));
            QAccessible::updateAccessibility(&changed);
        }
    }
    if (m_focused != focusedBefore || before.size() != m_parts.size())
        AnnounceFocus();
}

void QtDrawnWindow::AnnounceFocus()
{
    if (!hasFocus() || m_focused < 0 || m_focused >= static_cast<int>(m_parts.size()) || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_focused);
    QAccessible::updateAccessibility(&focus);
}

void QtDrawnWindow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The window's own focus event names the window; the part follows it.
    QMetaObject::invokeMethod(
        this, [this] { AnnounceFocus(); }, Qt::QueuedConnection);
    update();
}

namespace {

std::optional<KeyPress> KeyOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_W)
        return KeyPress{Key::CloseWindow};
    if (modifiers != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Tab:
        return KeyPress{event.modifiers() & Qt::ShiftModifier ? Key::BackTab : Key::Tab};
    case Qt::Key_Backtab:
        return KeyPress{Key::BackTab};
    case Qt::Key_Space:
        return KeyPress{Key::Space};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyPress{Key::Return};
    case Qt::Key_Escape:
        return KeyPress{Key::Escape};
    case Qt::Key_Left:
        return KeyPress{Key::Left};
    case Qt::Key_Right:
        return KeyPress{Key::Right};
    case Qt::Key_Up:
        return KeyPress{Key::Up};
    case Qt::Key_Down:
        return KeyPress{Key::Down};
    case Qt::Key_PageUp:
        return KeyPress{Key::PageUp};
    case Qt::Key_PageDown:
        return KeyPress{Key::PageDown};
    case Qt::Key_Home:
        return KeyPress{Key::Home};
    case Qt::Key_End:
        return KeyPress{Key::End};
    default:
        break;
    }
    const QString text = event.text();
    if (text.size() == 1 && text[0].unicode() > ' ' && text[0].unicode() < 127)
        return KeyPress{Key::Character, static_cast<char>(text[0].toLower().unicode())};
    return std::nullopt;
}

}  // namespace

bool QtDrawnWindow::event(QEvent* event)
{
    // Tab and Shift+Tab move through the drawn parts: the window has no widgets to give the focus to.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void QtDrawnWindow::keyPressEvent(QKeyEvent* event)
{
    const std::optional<KeyPress> key = KeyOf(*event);
    if (key && m_onKey && m_onKey(*key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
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
