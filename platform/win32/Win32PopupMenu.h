#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/win32/Win32AppWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// TrackPopupMenu owned by the application window; the chosen item arrives as WM_COMMAND. An open
// menu (TrackPopupMenu holds it until it closes) keeps the rows it opened with: new rows wait
// for the next Popup.
class Win32PopupMenu : public PopupMenu {
public:
    explicit Win32PopupMenu(Win32AppWindow& app);
    ~Win32PopupMenu() override;

    void SetItems(std::vector<MenuItem> items) override;
    void Popup(Point at) override;

private:
    void Build();
    void Clear();

    Win32AppWindow& m_app;
    HMENU m_menu = nullptr;
    std::vector<UINT_PTR> m_ids;
    std::optional<std::vector<MenuItem>> m_pending;
};

}  // namespace pelivar
