/*
 * Lets a form create its controls one by one, own them and place them by bounds, while the window
 * looks after its first position and the Tab order.
 */
#pragma once
// A top-level window of native Qt widgets placed where the form says.

#include <QWidget>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtFormWindow : public QWidget, public FormWindow {
public:
    QtFormWindow();

    void SetTitle(const std::string& title) override;
    void SetClientSize(Size size) override;
    void Show() override;
    bool Visible() const override;
    std::unique_ptr<FormText> CreateText() override;
    std::unique_ptr<FormEdit> CreateEdit() override;
    std::unique_ptr<FormButton> CreateButton() override;
    std::unique_ptr<FormDateField> CreateDateField() override;
    std::unique_ptr<FormChoice> CreateChoice() override;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // Set by the first Show, so later calls do not centre the window again.
    bool m_placed = false;
};

}  // namespace pelivar
