#pragma once
// A top-level window whose client area the form paints with QPainter.

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtDrawnWindow : public QWidget, public DrawnWindow {
public:
    QtDrawnWindow();

    void SetTitle(const std::string& title) override;
    void SetClientSize(Size size) override;
    void Show() override;
    void Hide() override;
    bool Visible() const override;
    void Repaint() override;
    Size TextSize(const std::string& text, const Font& font) const override;
    WindowColors Colors() const override;
    void SetOnPaint(std::function<void(Canvas&, Size)> onPaint) override { m_onPaint = std::move(onPaint); }
    void SetOnPointer(std::function<void(std::optional<Point>)> onPointer) override
    {
        m_onPointer = std::move(onPointer);
    }
    void SetOnClick(std::function<void(Point)> onClick) override { m_onClick = std::move(onClick); }
    void SetOnWheel(std::function<void(int)> onWheel) override { m_onWheel = std::move(onWheel); }
    void SetOnKey(std::function<bool(const KeyPress&)> onKey) override { m_onKey = std::move(onKey); }
    void SetAccessibleParts(const std::vector<AccessiblePart>& parts, int focused) override;

    // What the accessibility interface reads.
    const std::vector<AccessiblePart>& Parts() const { return m_parts; }
    int FocusedPart() const { return m_focused; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Made smaller where it would not fit in area with its frame, and moved into it: centred, or
    // as little as needed.
    void FitInto(const QRect& area, bool centre);
    // Tells assistive technology that the focused part has the focus.
    void AnnounceFocus();

    bool m_placed = false;
    std::function<void(Canvas&, Size)> m_onPaint;
    std::function<void(std::optional<Point>)> m_onPointer;
    std::function<void(Point)> m_onClick;
    std::function<void(int)> m_onWheel;
    std::function<bool(const KeyPress&)> m_onKey;
    std::vector<AccessiblePart> m_parts;
    int m_focused = -1;
    int m_wheelRest = 0;  // eighths of a degree not yet a whole notch (touchpads send small ones)
};

}  // namespace pelivar
