#include "platform/win32/Win32TrayIcon.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <windowsx.h>

#include "platform/win32/Win32Text.h"

namespace pelivar {

Win32TrayIcon::Win32TrayIcon(Win32AppWindow& app, HICON icon) : m_app(app), m_balloon(app.Handle(), 0)
{
    m_iconData.cbSize = sizeof m_iconData;
    m_iconData.hWnd = m_app.Handle();
    m_iconData.uID = 0;
    m_iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    m_iconData.uCallbackMessage = Win32AppWindow::TrayMessage;
    m_iconData.hIcon = icon;
    m_iconData.uVersion = NOTIFYICON_VERSION_4;
    m_app.SetTrayHandlers([this](WPARAM wParam, LPARAM lParam) { Message(wParam, lParam); },
                          [this] {
                              if (m_added)
                                  m_inTray = AddIcon();
                          });
    m_app.SetOnPopupShowing([this](bool showing) {
        if (showing == m_popupShowing)
            return;
        m_popupShowing = showing;
        if (m_added)
            ModifyIcon();
    });
}

void Win32TrayIcon::Message(WPARAM wParam, LPARAM lParam)
{
    // The fourth version's message: the event in the low word of lParam, the icon's anchor
    // (where the click was, or the icon's place for a key) in wParam.
    const UINT event = LOWORD(lParam);
    if (event == NIN_BALLOONUSERCLICK) {
        if (m_onNoticeClick)
            m_onNoticeClick();
        return;
    }
    if (!m_onMouse)
        return;
    const Point anchor{GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)};
    POINT cursor{};
    GetCursorPos(&cursor);
    const Point pointer{cursor.x, cursor.y};
    switch (event) {
    case WM_LBUTTONDOWN:
        m_onMouse(TrayMouse::LeftButtonDown, pointer);
        return;
    case WM_RBUTTONDOWN:
        m_rightPressed = true;
        m_onMouse(TrayMouse::RightButtonDown, pointer);
        return;
    case NIN_KEYSELECT:
        // Enter or Space on the focused icon: as a left click on it.
        m_onMouse(TrayMouse::LeftButtonDown, anchor);
        return;
    case WM_CONTEXTMENU:
        // After a right click the menu is open already; from the menu key or Shift+F10 it opens now.
        if (!std::exchange(m_rightPressed, false))
            m_onMouse(TrayMouse::RightButtonDown, anchor);
        return;
    default:
        // Releases, double clicks, moves and NIN_SELECT (the left click's end) did their part already.
        m_onMouse(TrayMouse::Other, pointer);
        return;
    }
}

bool Win32TrayIcon::AddIcon()
{
    if (Shell_NotifyIconW(NIM_ADD, &m_iconData) == FALSE)
        return false;
    Shell_NotifyIconW(NIM_SETVERSION, &m_iconData);
    return true;
}

Win32TrayIcon::~Win32TrayIcon()
{
    if (m_added)
        Remove();
    m_app.SetTrayHandlers(nullptr, nullptr);
    m_app.SetOnPopupShowing(nullptr);
}

void Win32TrayIcon::CopyTip(const std::wstring& tip)
{
    // As much as the record holds, never half a character made of two UTF-16 units.
    std::size_t length = std::min<std::size_t>(tip.size(), std::size(m_iconData.szTip) - 1);
    if (length < tip.size() && length > 0 && tip[length - 1] >= 0xD800 && tip[length - 1] < 0xDC00)
        --length;
    m_tip = tip.substr(0, length);
    // An empty tip shows none.
    std::fill(std::begin(m_iconData.szTip), std::end(m_iconData.szTip), L'\0');
    if (!m_popupShowing)
        std::copy(m_tip.begin(), m_tip.end(), m_iconData.szTip);
}

void Win32TrayIcon::ModifyIcon()
{
    CopyTip(std::wstring(m_tip));
    Shell_NotifyIconW(NIM_MODIFY, &m_iconData);
}

void Win32TrayIcon::Add(const std::string& tip)
{
    CopyTip(WidenText(tip));
    // Without a tray yet, the icon comes with TaskbarCreated.
    m_inTray = AddIcon();
    m_added = true;
}

void Win32TrayIcon::SetTip(const std::string& tip)
{
    CopyTip(WidenText(tip));
    Shell_NotifyIconW(NIM_MODIFY, &m_iconData);
}

void Win32TrayIcon::ShowNotice(const TrayNotice& notice)
{
    if (m_added)
        m_balloon.Show(notice.title, notice.body, notice.quiet);
}

void Win32TrayIcon::Remove()
{
    Shell_NotifyIconW(NIM_DELETE, &m_iconData);
    m_added = false;
}

}  // namespace pelivar
