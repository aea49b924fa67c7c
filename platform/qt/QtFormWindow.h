#pragma once
// A top-level window of native Qt widgets placed where the form says.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "ui/toolkit/Toolkit.h"

class QEventLoop;
class QPushButton;

namespace pelivar {

class QtFormWindow : public QWidget, public FormWindow {
public:
    QtFormWindow();

    void SetTitle(const std::string& title) override;
    void SetClientSize(Size size) override;
    void Show() override;
    void ShowModal() override;
    void Hide() override;
    bool Visible() const override;
    void SetDefaultButton(FormButton& button) override;
    void SetCancelButton(FormButton& button) override;
    void SetOnCloseKey(std::function<void()> onCloseKey) override { m_onCloseKey = std::move(onCloseKey); }
    std::unique_ptr<Label> CreateLabel() override;
    std::unique_ptr<Label> CreateLink() override;
    std::unique_ptr<FormEdit> CreateEdit() override;
    std::unique_ptr<FormButton> CreateButton() override;
    std::unique_ptr<FormDateField> CreateDateField() override;
    std::unique_ptr<FormChoice> CreateChoice() override;
    std::unique_ptr<FormTimeField> CreateTimeField() override;
    std::unique_ptr<FormFrame> CreateFrame(FrameStyle style) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The controls that take the focus, in reading order, which becomes their Tab order.
    QList<QWidget*> ControlsInReadingOrder();
    void PutChildrenInReadingOrder();

    bool m_placed = false;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_cancel;
    std::function<void()> m_onCloseKey;
    // Runs while the window is shown modally.
    QEventLoop* m_modalLoop = nullptr;
};

}  // namespace pelivar
