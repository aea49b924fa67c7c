#include "platform/qt/QtFormWindow.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtFormControls.h"
#include "platform/qt/QtLabel.h"
#include "ui/toolkit/ReadingOrder.h"

namespace pelivar {

namespace {

// A form window is a frame to assistive technology, one shown modally a dialog, as a screen
// reader announces them (a bare top-level widget would be a nameless "filler").
QAccessibleInterface* FormWindowFactory(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<QtFormWindow*>(object))
        return new QAccessibleWidget(window,
                                     window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
    return nullptr;
}

}  // namespace

QtFormWindow::QtFormWindow()
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    // Qt keeps a factory once, and forgets them all with its application object.
    QAccessible::installFactory(FormWindowFactory);
}

void QtFormWindow::SetTitle(const std::string& title)
{
    setWindowTitle(ToQString(title));
}

void QtFormWindow::SetClientSize(Size size)
{
    setFixedSize(size.width, size.height);
    // The forms size the window after every layout: the children are placed by then.
    PutChildrenInReadingOrder();
}

void QtFormWindow::PutChildrenInReadingOrder()
{
    // A screen reader reads the window's children in the order of its child list, which raise()
    // changes: the texts and controls go in reading order, the frames stay under them.
    QList<QWidget*> children;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->metaObject() != &QFrame::staticMetaObject)
            children.push_back(child);
    }
    SortInReadingOrder(
        children.begin(), children.end(), fontMetrics().height() / 2, [](QWidget* child) { return child->y(); },
        [](QWidget* child) { return child->x(); });
    for (QWidget* child : children)
        child->raise();
}

void QtFormWindow::Show()
{
    if (!m_placed) {
        // Centred on the screen under the pointer, the first time only: later the user's place stays.
        m_placed = true;
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.left() + std::max(0, (area.width() - width()) / 2),
                 area.top() + std::max(0, (area.height() - height()) / 2));
        }
    }
    // The first control in reading order has the focus when the window first comes up.
    const QList<QWidget*> controls = ControlsInReadingOrder();
    if (!focusWidget() && !controls.isEmpty()) {
        controls.front()->setFocus();
        // An edit box taking the focus has its text selected, as in a dialog.
        if (auto* edit = qobject_cast<QLineEdit*>(controls.front()))
            edit->selectAll();
    }
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void QtFormWindow::ShowModal()
{
    // A dialog: no minimise box, and no task-bar entry where the window manager keeps dialogs off it.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Show();
    QEventLoop loop;
    m_modalLoop = &loop;
    // Also left when the application quits, which ends every event loop.
    loop.exec();
    m_modalLoop = nullptr;
}

void QtFormWindow::Hide()
{
    hide();
}

void QtFormWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_modalLoop)
        m_modalLoop->quit();
}

void QtFormWindow::SetDefaultButton(FormButton& button)
{
    m_default = static_cast<QtFormButton&>(button).Button();
    m_default->setDefault(true);
}

void QtFormWindow::SetCancelButton(FormButton& button)
{
    m_cancel = static_cast<QtFormButton&>(button).Button();
}

void QtFormWindow::keyPressEvent(QKeyEvent* event)
{
    // What the focused control leaves of Enter and Esc, as a dialog takes them.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->modifiers() == Qt::NoModifier || (enter && event->modifiers() == Qt::KeypadModifier)) {
        if (enter && m_default && m_default->isEnabled()) {
            m_default->click();
            return;
        }
        if (event->key() == Qt::Key_Escape && m_cancel && m_cancel->isEnabled()) {
            m_cancel->click();
            return;
        }
    }
    // Esc, and Ctrl+W as the Linux desktops close a window, where no cancel button takes them.
    const bool closeKey = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
                          (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier);
    if (closeKey && event->key() == Qt::Key_W && m_cancel && m_cancel->isEnabled()) {
        m_cancel->click();
        return;
    }
    if (closeKey && m_onCloseKey) {
        m_onCloseKey();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget*> QtFormWindow::ControlsInReadingOrder()
{
    // By rows and then left to right, whatever order they were made in (a new date makes its
    // rows anew).
    QList<QWidget*> controls;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(this) && (child->focusPolicy() & Qt::TabFocus))
            controls.push_back(child);
    }
    SortInReadingOrder(
        controls.begin(), controls.end(), fontMetrics().height() / 2, [](QWidget* control) { return control->y(); },
        [](QWidget* control) { return control->x(); });
    for (qsizetype i = 1; i < controls.size(); ++i)
        setTabOrder(controls[i - 1], controls[i]);
    return controls;
}

bool QtFormWindow::focusNextPrevChild(bool next)
{
    ControlsInReadingOrder();
    return QWidget::focusNextPrevChild(next);
}

bool QtFormWindow::Visible() const
{
    // Qt counts a minimised or covered window as visible too.
    return isVisible();
}

std::unique_ptr<Label> QtFormWindow::CreateLabel()
{
    auto label = std::make_unique<QtLabel>(this, nullptr);
    label->show();
    return label;
}

std::unique_ptr<Label> QtFormWindow::CreateLink()
{
    auto link = std::make_unique<QtLabel>(this, nullptr);
    link->MakeLink();
    link->show();
    return link;
}

std::unique_ptr<FormEdit> QtFormWindow::CreateEdit()
{
    return CreateQtFormEdit(this);
}

std::unique_ptr<FormButton> QtFormWindow::CreateButton()
{
    return std::make_unique<QtFormButton>(this);
}

std::unique_ptr<FormDateField> QtFormWindow::CreateDateField()
{
    return CreateQtFormDateField(this);
}

std::unique_ptr<FormChoice> QtFormWindow::CreateChoice()
{
    return CreateQtFormChoice(this);
}

std::unique_ptr<FormTimeField> QtFormWindow::CreateTimeField()
{
    return CreateQtFormTimeField(this);
}

std::unique_ptr<FormFrame> QtFormWindow::CreateFrame(FrameStyle style)
{
    return CreateQtFormFrame(this, style);
}

}  // namespace pelivar
