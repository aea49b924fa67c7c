/*
 * Puts native Qt widgets behind the toolkit's form control interfaces, the button in full here and
 * the others through functions that return only the interface. Each control keeps its widget in an
 * OwnedWidget, so the widget goes with the control or with the window, whichever is first.
 */
#pragma once
// The controls of a QtFormWindow: native Qt widgets, children of the window.

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/qt/QtConvert.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// Owns its widget while the window lives: the window deletes its children when it goes first.
template <typename Widget>
class OwnedWidget {
public:
    // Qt doesn't show a child added to a window already on screen until it is told to.
    explicit OwnedWidget(QWidget* parent) : m_widget(new Widget(parent)) { m_widget->show(); }
    // The QPointer is null once the window has deleted the widget, and deleting null does nothing.
    ~OwnedWidget() { delete m_widget.data(); }
    OwnedWidget(const OwnedWidget&) = delete;
    OwnedWidget& operator=(const OwnedWidget&) = delete;
    Widget* get() const { return m_widget.data(); }
    void Place(const Rect& bounds) const
    {
        if (m_widget)
            m_widget->setGeometry(ToQRect(bounds));
    }

private:
    QPointer<Widget> m_widget;
};

// Declared here because QtFormWindow casts a FormButton to it to reach the QPushButton for Enter
// and Esc.
class QtFormButton : public FormButton {
public:
    explicit QtFormButton(QWidget* parent) : m_button(parent)
    {
        // The handler is looked up at each click, so it can be set or replaced later. The lambda
        // holds this, which stays put since OwnedWidget can't be copied.
        QObject::connect(m_button.get(), &QPushButton::clicked, [this] {
            if (m_onClick)
                m_onClick();
        });
    }
    void SetBounds(const Rect& bounds) override { m_button.Place(bounds); }
    void SetText(const std::string& text) override { m_button.get()->setText(ToQString(text)); }
    void SetFont(const Font& font) override { m_button.get()->setFont(ToQFont(font)); }
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }
    void SetAccessibleName(const std::string& name) override { m_button.get()->setAccessibleName(ToQString(name)); }
    QPushButton* Button() const { return m_button.get(); }

private:
    OwnedWidget<QPushButton> m_button;
    std::function<void()> m_onClick;
};

std::unique_ptr<FormEdit> CreateQtFormEdit(QWidget* parent);
std::unique_ptr<FormDateField> CreateQtFormDateField(QWidget* parent);
std::unique_ptr<FormChoice> CreateQtFormChoice(QWidget* parent);
std::unique_ptr<FormTimeField> CreateQtFormTimeField(QWidget* parent);
std::unique_ptr<FormFrame> CreateQtFormFrame(QWidget* parent, FrameStyle style);

}  // namespace pelivar
