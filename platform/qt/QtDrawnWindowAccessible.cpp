/*
 * Presents the painted window to assistive technology as a tree one level deep: the window's
 * interface on top, and below it a childless interface for each place in the form's list of parts.
 * Qt asks the factory for the window's interface, which makes the part interfaces as child() is
 * asked for them. A part interface holds just the window and its index, so what it answers comes
 * from the window's current list. Install() has to run before Qt is first asked about such a
 * window, or the window gets Qt's plain widget interface.
 */
#include "platform/qt/QtDrawnWindowAccessible.h"

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawnWindow.h"

namespace pelivar {

namespace {

// The part at one place of the window's list; it reads the window's parts each time it is asked,
// so that it never says what was shown before.
class QtDrawnPartAccessible : public QAccessibleInterface {
public:
    QtDrawnPartAccessible(QtDrawnWindow* window, int index) : m_window(window), m_index(index) {}

    // Validity follows the list: with three parts the interface at index 4 is invalid, and it is
    // valid again once the list has five.
    bool isValid() const override { return m_window && Part() != nullptr; }
    // A part is painted and has no QObject, so Qt can't find its interface through one; child()
    // registers it by hand instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_window ? m_window->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_window); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const AccessiblePart* part = Part();
        if (!part)
            return {};
        if (t == QAccessible::Name)
            return ToQString(part->name);
        if (t == QAccessible::Description)
            return ToQString(part->description);
        return {};
    }

    QAccessible::Role role() const override
    {
        const AccessiblePart* part = Part();
        // A place the list no longer reaches counts as Text and so reads as static text.
        switch (part ? part->role : AccessibleRole::Text) {
        case AccessibleRole::Button:
            return QAccessible::Button;
        case AccessibleRole::Chart:
            return QAccessible::Chart;
        case AccessibleRole::Text:
            break;
        }
        return QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const AccessiblePart* part = Part();
        if (!part)
            return state;
        state.focusable = part->focusable;
        // The window must have the keyboard focus too, so the focused part isn't reported as such
        // while the user is in another window.
        state.focused = part->focusable && m_window->FocusedPart() == m_index && m_window->hasFocus();
        state.checkable = part->role == AccessibleRole::Button && part->pressed;
        state.checked = part->pressed;
        // A chart scrolled out of the window is there, but not on the screen.
        const QRect shown = m_window->rect();
        state.offscreen = !shown.intersects(ToQRect(part->bounds));
        state.invisible = !m_window->isVisible();
        return state;
    }

    QRect rect() const override
    {
        const AccessiblePart* part = Part();
        if (!part)
            return {};
        const QRect local = ToQRect(part->bounds);
        // Bounds are relative to the window, but Qt expects screen coordinates: with the client
        // area at (100, 50), a part at (10, 20) is reported at (110, 70), its size unchanged.
        return QRect(m_window->mapToGlobal(local.topLeft()), local.size());
    }

private:
    // The pointer leads into the window's own vector, so each method fetches it afresh and none
    // keeps it. There is no check for a negative index, as child() numbers the parts from 0.
    const AccessiblePart* Part() const
    {
        const std::vector<AccessiblePart>& parts = m_window->Parts();
        return m_index < static_cast<int>(parts.size()) ? &parts[static_cast<std::size_t>(m_index)] : nullptr;
    }

    QPointer<QtDrawnWindow> m_window;
    int m_index;
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* DrawnWindowFactory(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<QtDrawnWindow*>(object))
        return new QtDrawnWindowAccessible(window);
    return nullptr;
}

}  // namespace

QtDrawnWindowAccessible::QtDrawnWindowAccessible(QtDrawnWindow* window) : QAccessibleWidget(window, QAccessible::Window)
{
}

// The part interfaces are registered with Qt, so they are deleted by id, which also takes them out
// of its registry.
QtDrawnWindowAccessible::~QtDrawnWindowAccessible()
{
    for (QAccessibleInterface* part : m_parts)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(part));
}

void QtDrawnWindowAccessible::Install()
{
    // Qt keeps a factory once, and forgets them all with its application object.
    QAccessible::installFactory(DrawnWindowFactory);
}

QtDrawnWindow* QtDrawnWindowAccessible::Window() const
{
    return static_cast<QtDrawnWindow*>(widget());
}

int QtDrawnWindowAccessible::childCount() const
{
    return static_cast<int>(Window()->Parts().size());
}

QAccessibleInterface* QtDrawnWindowAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Fills every place up to the one asked for, so that m_parts[i] stands for part i: with one
    // made and index 3 asked for, 1, 2 and 3 are made.
    while (static_cast<int>(m_parts.size()) <= index) {
        QAccessibleInterface* part = new QtDrawnPartAccessible(Window(), static_cast<int>(m_parts.size()));
        QAccessible::registerAccessibleInterface(part);
        m_parts.push_back(part);
    }
    return m_parts[static_cast<std::size_t>(index)];
}

int QtDrawnWindowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        // An interface kept from a longer list is no child now.
        if (m_parts[i] == child && static_cast<int>(i) < childCount())
            return static_cast<int>(i);
    }
    return -1;
}

QAccessibleInterface* QtDrawnWindowAccessible::childAt(int x, int y) const
{
    const QPoint local = Window()->mapFromGlobal(QPoint(x, y));
    const std::vector<AccessiblePart>& parts = Window()->Parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Where bounds overlap, the part earlier in the list wins.
        if (ToQRect(parts[i].bounds).contains(local))
            return child(static_cast<int>(i));
    }
    return nullptr;
}

QAccessibleInterface* QtDrawnWindowAccessible::focusChild() const
{
    // With no focused part the index is -1, for which child() gives null.
    return Window()->hasFocus() ? child(Window()->FocusedPart()) : nullptr;
}

}  // namespace pelivar
