#include "Win32PopupMenu.h"

namespace pelivar {

Win32PopupMenu::Win32PopupMenu(Win32AppWindow& app) : m_app(app) {}

Win32PopupMenu::~Win32PopupMenu()
{
    Clear();
}

void Win32PopupMenu::Clear()
{
    for (UINT_PTR id : m_ids)
        m_app.RemoveHandler(id);
    m_ids.clear();
    if (m_menu)
        DestroyMenu(m_menu);
    m_menu = nullptr;
}

void Win32PopupMenu::SetItems(std::vector<MenuItem> items)
{
    Clear();
    m_menu = CreatePopupMenu();
    for (MenuItem& item : items) {
        UINT_PTR id = m_app.AddHandler(std::move(item.onClick));
        m_ids.push_back(id);
        AppendMenuA(m_menu, MF_STRING, id, item.caption.c_str());
    }
}

void Win32PopupMenu::Popup(Point at)
{
    if (!m_menu)
        return;
    // The owner must be the foreground window, or the menu stays open when the user clicks
    // elsewhere; the WM_NULL afterwards lets a second click on the icon work at once.
    HWND owner = m_app.Handle();
    SetForegroundWindow(owner);
    TrackPopupMenu(m_menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    PostMessageA(owner, WM_NULL, 0, 0);
}

}  // namespace pelivar
