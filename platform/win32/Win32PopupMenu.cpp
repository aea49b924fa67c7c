#include "platform/win32/Win32PopupMenu.h"

#include <string>

#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

std::string PlainCaption(const std::string& caption)
{
    std::string plain;
    for (char c : caption) {
        plain += c;
        if (c == '&')
            plain += '&';
    }
    return plain;
}

}  // namespace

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

// Kept until the next Popup builds the menu: new rows (fresh rates) may arrive while the
// current menu is open, and its chosen command must still find its handler afterwards.
void Win32PopupMenu::SetItems(std::vector<MenuItem> items)
{
    m_pending = std::move(items);
}

void Win32PopupMenu::Build()
{
    if (!m_pending)
        return;
    Clear();
    m_menu = CreatePopupMenu();
    for (MenuItem& item : *m_pending) {
        switch (item.kind) {
        case MenuItemKind::Command: {
            UINT_PTR id = m_app.AddHandler(std::move(item.onClick));
            m_ids.push_back(id);
            AppendMenuW(m_menu, MF_STRING, id, WidenText(item.caption).c_str());
            break;
        }
        case MenuItemKind::Text: {
            // An ordinary row, so that it reads well and the keyboard reaches it; every '&'
            // doubled so that none marks an access key.
            UINT_PTR id = 0;
            if (item.onClick) {
                id = m_app.AddHandler(std::move(item.onClick));
                m_ids.push_back(id);
            }
            AppendMenuW(m_menu, MF_STRING, id, WidenText(PlainCaption(item.caption)).c_str());
            break;
        }
        case MenuItemKind::Separator:
            AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
            break;
        }
    }
    m_pending.reset();
}

void Win32PopupMenu::Popup(Point at)
{
    Build();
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
