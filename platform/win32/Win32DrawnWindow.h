#pragma once
#include <windows.h>

#include <map>
#include <tuple>
#include <vector>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32Font.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// An overlapped, resizable window with a task-bar button whose client area the form paints
// with GDI, through a memory bitmap so that a repaint never flickers. Closing it hides it.
class Win32DrawnWindow : public DrawnWindow {
public:
    explicit Win32DrawnWindow(Win32AppWindow& app);
    ~Win32DrawnWindow() override;
    Win32DrawnWindow(const Win32DrawnWindow&) = delete;
    Win32DrawnWindow& operator=(const Win32DrawnWindow&) = delete;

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

    // What the window's accessible object reads.
    const std::vector<AccessiblePart>& Parts() const { return m_parts; }
    int FocusedPart() const { return m_focused; }

    HWND Handle() const { return m_window; }
    // The GDI font for a toolkit font, made once and kept while the window lives.
    HFONT FontFor(const Font& font) const;

private:
    template <typename Owner>
    friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // The window and its parts as its accessible object reads them; none once the window is gone.
    static std::vector<AccessibleItem> AccessibleItems(HWND window);
    // Answers WM_GETOBJECT with the window's accessible object.
    static LRESULT CALLBACK Accessibility(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
    // Hands a key to the form; true when it took it.
    bool Key(const KeyPress& key);
    void Paint();
    // Made smaller where the window with its frame would not fit in the monitor's work area,
    // and moved into it: centred, or as little as needed.
    void FitInto(HMONITOR monitor, bool centre);

    Win32AppWindow& m_app;
    HWND m_window = nullptr;
    bool m_placed = false;
    bool m_trackingLeave = false;
    mutable std::map<std::tuple<std::string, int, bool, bool>, GdiFont> m_fonts;
    std::function<void(Canvas&, Size)> m_onPaint;
    std::function<void(std::optional<Point>)> m_onPointer;
    std::function<void(Point)> m_onClick;
    std::function<void(int)> m_onWheel;
    std::function<bool(const KeyPress&)> m_onKey;
    std::vector<AccessiblePart> m_parts;
    int m_focused = -1;
    int m_wheelRest = 0;  // parts of a notch not yet sent (fine-grained wheels and touchpads)
};

}  // namespace pelivar
