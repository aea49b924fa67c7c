#pragma once
// The rates pop-up: a borderless, top-most window that takes no focus and has no task-bar entry.

#include <QWidget>

#include <functional>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtPopupForm : public QWidget, public PopupForm {
public:
    QtPopupForm();

    void SetBounds(const Rect& bounds) override;
    void SetInnerBorder(int pixels) override;
    void Show() override;
    void Hide() override;
    bool Visible() const override;
    void BringToFront() override;
    void SetAccessibleName(const std::string& name) override;
    void SetOnActivate(std::function<void()> onActivate) override;
    void SetOnRightButtonDown(std::function<void(Point)> onRightButtonDown) override;
    std::unique_ptr<Label> CreateLabel(const std::string& role) override;

protected:
    void changeEvent(QEvent* event) override;
    // The labels pass the presses they do not take on to here.
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_innerBorder = 0;
    std::function<void()> m_onActivate;
    std::function<void(Point)> m_onRightButtonDown;
};

}  // namespace pelivar
