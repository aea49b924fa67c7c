#pragma once
// A plain-text label on a pop-up form or a form window.

#include <QLabel>
#include <QStringList>

#include <functional>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtLabel : public QLabel, public Label {
public:
    // offset: where the parent's client area starts (the form's inner border); read at every
    // SetBounds, so the form may set its border after creating the label. Nullptr: 0.
    QtLabel(QWidget* parent, const int* offset);

    void SetCaption(const std::string& caption) override;
    Size NaturalSize() const override;
    void SetBounds(const Rect& bounds) override;
    void SetColors(Color text, Color background) override;
    void SetFont(const Font& font) override;
    void SetAlignment(Alignment alignment) override;
    void SetHandCursor(bool hand) override;
    void SetHint(const std::string& hint) override;
    void SetOnClick(std::function<void()> onClick) override;
    // Drawn as a link from now on: the palette's link colour, underlined, the hand cursor.
    void MakeLink();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const int* m_offset;
    // The caption's lines, as shown (joined by "\n").
    QStringList m_lines{QString()};
    bool m_pressed = false;
    bool m_link = false;
    std::function<void()> m_onClick;
};

}  // namespace pelivar
