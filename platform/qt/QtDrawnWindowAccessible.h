#pragma once
// The drawn window to assistive technology (AT-SPI through Qt's bridge): a frame whose children
// are the parts the form says it shows, each with its role, name, description and place.

#include <QAccessibleWidget>

#include <vector>

namespace pelivar {

class QtDrawnWindow;

class QtDrawnWindowAccessible : public QAccessibleWidget {
public:
    explicit QtDrawnWindowAccessible(QtDrawnWindow* window);
    ~QtDrawnWindowAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // Installs the factory that gives a QtDrawnWindow this interface (again: a no-op).
    static void Install();

private:
    QtDrawnWindow* Window() const;
    // One interface per part's place, made as asked and kept: assistive technology holds them by id.
    mutable std::vector<QAccessibleInterface*> m_parts;
};

}  // namespace pelivar
