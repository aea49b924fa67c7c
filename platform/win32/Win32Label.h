#pragma once
#include <windows.h>

#include <vector>

#include "platform/win32/Win32Font.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class Win32PopupForm;

// A child window of the pop-up that paints its caption line by line with the GDI: plain
// text, opaque background, its own font; a click runs on the button's release over it.
class Win32Label : public Label {
public:
    explicit Win32Label(Win32PopupForm& form);
    ~Win32Label() override;
    Win32Label(const Win32Label&) = delete;
    Win32Label& operator=(const Win32Label&) = delete;

    void SetCaption(const std::string& caption) override;
    Size NaturalSize() const override;
    void SetBounds(const Rect& bounds) override;
    void SetColors(Color text, Color background) override;
    void SetFont(const Font& font) override;
    void SetAlignment(Alignment alignment) override;
    void SetHandCursor(bool hand) override { m_handCursor = hand; }
    void SetHint(const std::string& hint) override;
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    Win32PopupForm& m_form;
    HWND m_window = nullptr;
    HWND m_tooltip = nullptr;
    GdiFont m_font;
    std::string m_caption;
    std::string m_hint;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backgroundColor = RGB(255, 255, 255);
    Alignment m_alignment = Alignment::Left;
    bool m_handCursor = false;
    bool m_pressed = false;
    std::function<void()> m_onClick;
};

}  // namespace pelivar
