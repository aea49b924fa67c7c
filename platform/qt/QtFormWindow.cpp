/*
 * Builds a form window out of native Qt widgets, with a small adapter class for each kind of
 * control. The window's Create methods hand out adapters that make their widget as a child of the
 * window and hold it through a guarded pointer, so either side may be destroyed first. Bounds,
 * texts and values go in through the adapter; user actions come back through one stored callback,
 * skipped while it is empty. Values set by the program do not trigger that callback. The window
 * centres itself on the first Show and rebuilds the tab order whenever the focus moves by Tab.
 */
#include "platform/qt/QtFormWindow.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "platform/qt/QtConvert.h"
#include "ui/toolkit/ReadingOrder.h"

namespace pelivar {

namespace {

// Owns its widget while the window lives: the window deletes its children when it goes first.
template <typename Widget>
class Owned {
public:
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    explicit Owned(QWidget* parent) : m_widget(new Widget(parent)) { m_widget->show(); }
    // If the window went first the pointer is already null, and deleting null does nothing, so the
    // widget is not deleted twice.
    ~Owned() { delete m_widget.data(); }
    // A copy would delete the widget under the other owner. This also makes the adapters
    // non-copyable, as their signal lambdas need, since they capture this.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    // Null once the window has deleted its children. Place checks for that; the adapters' other
    // calls dereference it and need the window alive.
    Widget* get() const { return m_widget.data(); }
    void Place(const Rect& bounds) const
    {
        if (m_widget)
            m_widget->setGeometry(ToQRect(bounds));
    }

private:
    QPointer<Widget> m_widget;
};

class QtFormText : public FormText {
public:
    // By default QLabel guesses the format, and text that looks like HTML would be shown as
    // markup.
    explicit QtFormText(QWidget* parent) : m_label(parent) { m_label.get()->setTextFormat(Qt::PlainText); }
    void SetBounds(const Rect& bounds) override { m_label.Place(bounds); }
    void SetText(const std::string& text) override { m_label.get()->setText(ToQString(text)); }

private:
    Owned<QLabel> m_label;
};

class QtFormEdit : public FormEdit {
public:
    explicit QtFormEdit(QWidget* parent) : m_edit(parent)
    {
        // textEdited reports the user's typing but not setText, so SetText needs no signal
        // blocker.
        QObject::connect(m_edit.get(), &QLineEdit::textEdited, [this] {
            if (m_onEdit)
                m_onEdit();
        });
    }
    void SetBounds(const Rect& bounds) override { m_edit.Place(bounds); }
    void SetText(const std::string& text) override { m_edit.get()->setText(ToQString(text)); }
    std::string Text() const override { return ToStdString(m_edit.get()->text()); }
    void SetOnEdit(std::function<void()> onEdit) override { m_onEdit = std::move(onEdit); }

private:
    Owned<QLineEdit> m_edit;
    std::function<void()> m_onEdit;
};

class QtFormButton : public FormButton {
public:
    explicit QtFormButton(QWidget* parent) : m_button(parent)
    {
        QObject::connect(m_button.get(), &QPushButton::clicked, [this] {
            if (m_onClick)
                m_onClick();
        });
    }
    void SetBounds(const Rect& bounds) override { m_button.Place(bounds); }
    void SetText(const std::string& text) override { m_button.get()->setText(ToQString(text)); }
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }

private:
    Owned<QPushButton> m_button;
    std::function<void()> m_onClick;
};

class QtFormDateField : public FormDateField {
public:
    explicit QtFormDateField(QWidget* parent) : m_picker(parent)
    {
        QDateEdit* picker = m_picker.get();
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The last day keeps the year within the four digits of the display format.
        picker->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
        // dateChanged also fires when the program sets a date, which is why SetDate blocks
        // signals.
        QObject::connect(picker, &QDateEdit::dateChanged, [this] {
            if (m_onChange)
                m_onChange();
        });
    }
    void SetBounds(const Rect& bounds) override { m_picker.Place(bounds); }
    void SetDate(CalendarDay date) override
    {
        // Without the blocker a date set by the program would look like the user's pick, and a
        // change handler that calls SetDate could re-enter itself.
        const QSignalBlocker quiet(m_picker.get());
        // An impossible day such as 30 February gives an invalid QDate, which the picker ignores,
        // keeping the date it had.
        m_picker.get()->setDate(QDate(date.year, date.month, date.day));
    }
    CalendarDay Date() const override
    {
        const QDate date = m_picker.get()->date();
        return {date.year(), date.month(), date.day()};
    }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    Owned<QDateEdit> m_picker;
    std::function<void()> m_onChange;
};

class QtFormChoice : public FormChoice {
public:
    explicit QtFormChoice(QWidget* parent) : m_choice(parent)
    {
        // activated fires when the user picks an item, even the one already current, and not when
        // the index is set from code.
        QObject::connect(m_choice.get(), &QComboBox::activated, [this] {
            if (m_onChange)
                m_onChange();
        });
    }
    void SetBounds(const Rect& bounds) override { m_choice.Place(bounds); }
    void SetItems(const std::vector<std::string>& items) override
    {
        const QSignalBlocker quiet(m_choice.get());
        m_choice.get()->clear();
        for (const std::string& item : items)
            m_choice.get()->addItem(ToQString(item));
        // Each refill drops the earlier choice and selects the first item, so Choose must come
        // after SetItems. With no items the index is -1, and Chosen returns that.
        m_choice.get()->setCurrentIndex(items.empty() ? -1 : 0);
    }
    void Choose(int index) override
    {
        const QSignalBlocker quiet(m_choice.get());
        m_choice.get()->setCurrentIndex(index);
    }
    int Chosen() const override { return m_choice.get()->currentIndex(); }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    Owned<QComboBox> m_choice;
    std::function<void()> m_onChange;
};

}  // namespace

QtFormWindow::QtFormWindow()
{
    // The hint asks for a thin dialog frame on Windows; the size itself is fixed by SetClientSize.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
}

void QtFormWindow::SetTitle(const std::string& title)
{
    setWindowTitle(ToQString(title));
}

void QtFormWindow::SetClientSize(Size size)
{
    // Qt's widget size leaves out the frame, so this is the client area. Show centres by this
    // size, so set it before the first Show.
    setFixedSize(size.width, size.height);
}

void QtFormWindow::Show()
{
    if (!m_placed) {
        // Centred on the screen under the pointer, the first time only: later the user's place stays.
        m_placed = true;
        // Null when the pointer lies on no screen, hence the fallback to the primary one.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // In an area 1920 wide starting at 0, a window 400 wide goes to x = 760. A window
            // larger than the area gets offset 0, which keeps its top left corner in view.
            move(area.left() + std::max(0, (area.width() - width()) / 2),
                 area.top() + std::max(0, (area.height() - height()) / 2));
        }
    }
    show();
    // show() does not restore a window that is open but minimised; clearing the flag does, and
    // leaves a maximised state alone.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool QtFormWindow::focusNextPrevChild(bool next)
{
    // Tab goes through the controls in the order they are read, by rows and then left to right,
    // whatever order they were made in (a new date makes its rows anew).
    QList<QWidget*> controls;
    // Direct children only: the line edit inside a date picker belongs to the picker and must not
    // become a stop of its own.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(this) && (child->focusPolicy() & Qt::TabFocus))
            controls.push_back(child);
    }
    SortInReadingOrder(
        controls.begin(), controls.end(), fontMetrics().height() / 2, [](QWidget* control) { return control->y(); },
        [](QWidget* control) { return control->x(); });
    // Links neighbours pair by pair: A, B, C gives A to B, then B to C. With fewer than two
    // controls nothing is linked.
    for (qsizetype i = 1; i < controls.size(); ++i)
        setTabOrder(controls[i - 1], controls[i]);
    // The base class walks the chain just built, so this must come last.
    return QWidget::focusNextPrevChild(next);
}

bool QtFormWindow::Visible() const
{
    // Qt counts a minimised or covered window as visible too.
    return isVisible();
}

// The caller owns the returned adapter, and destroying it removes the control from the window. The
// other Create methods work the same way.
std::unique_ptr<FormText> QtFormWindow::CreateText()
{
    return std::make_unique<QtFormText>(this);
}

std::unique_ptr<FormEdit> QtFormWindow::CreateEdit()
{
    return std::make_unique<QtFormEdit>(this);
}

std::unique_ptr<FormButton> QtFormWindow::CreateButton()
{
    return std::make_unique<QtFormButton>(this);
}

std::unique_ptr<FormDateField> QtFormWindow::CreateDateField()
{
    return std::make_unique<QtFormDateField>(this);
}

std::unique_ptr<FormChoice> QtFormWindow::CreateChoice()
{
    return std::make_unique<QtFormChoice>(this);
}

}  // namespace pelivar
