#include "platform/qt/QtPopupForm.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtLabel.h"

namespace pelivar {

namespace {

// A notification to assistive technology: a screen reader speaks it as it shows (Orca speaks a
// notification's name when its showing state comes), and it never takes the focus.
QAccessibleInterface* PopupFactory(const QString&, QObject* object)
{
    if (auto* form = dynamic_cast<QtPopupForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Notification);
    return nullptr;
}

}  // namespace

// Bypassing the window manager places the window exactly where the program puts it (also
// partly off the screen), keeps it off the task bar and out of the focus chain; a managed
// window would be moved, decorated or activated at the window manager's discretion.
QtPopupForm::QtPopupForm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt shows tooltips in active windows only, and this one is never activated: the link's
    // address must show all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    // The inner border shows the window's own background, the button-face colour.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Qt keeps a factory once, and forgets them all with its application object.
    QAccessible::installFactory(PopupFactory);
}

void QtPopupForm::SetAccessibleName(const std::string& name)
{
    const QString text = ToQString(name);
    if (text == accessibleName())
        return;
    // Also its title, which a window list shows.
    setWindowTitle(text);
    setAccessibleName(text);
}

void QtPopupForm::SetBounds(const Rect& bounds)
{
    setGeometry(ToQRect(bounds));
}

void QtPopupForm::SetInnerBorder(int pixels)
{
    m_innerBorder = pixels;
}

void QtPopupForm::Show()
{
    show();
    raise();
}

void QtPopupForm::Hide()
{
    hide();
}

bool QtPopupForm::Visible() const
{
    return isVisible();
}

// Qt's pop-up menu grabs the pointer itself and closes on a click elsewhere, so the
// program needs no foreground window for it.
void QtPopupForm::BringToFront() {}

void QtPopupForm::SetOnActivate(std::function<void()> onActivate)
{
    m_onActivate = std::move(onActivate);
}

void QtPopupForm::SetOnRightButtonDown(std::function<void(Point)> onRightButtonDown)
{
    m_onRightButtonDown = std::move(onRightButtonDown);
}

void QtPopupForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton || !m_onRightButtonDown) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->globalPosition().toPoint();
    // Once the press is delivered: the handler hides this window, which is taking it.
    QMetaObject::invokeMethod(
        this,
        [this, at] {
            m_onRightButtonDown(Point{at.x(), at.y()});
        },
        Qt::QueuedConnection);
}

std::unique_ptr<Label> QtPopupForm::CreateLabel(const std::string& /*role*/)
{
    return std::make_unique<QtLabel>(this, &m_innerBorder);
}

void QtPopupForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_onActivate)
        m_onActivate();
}

}  // namespace pelivar
