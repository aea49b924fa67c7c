#include "platform/win32/Win32TrayIcon.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/Win32Text.h"

namespace pelivar {

static_assert(NOTIFYICONDATAA_V1_SIZE == (sizeof(void*) == 4 ? 88 : 104),
              "IconData is the first NOTIFYICONDATAA form: 88 bytes in the 32-bit program");

Win32TrayIcon::Win32TrayIcon(Win32AppWindow& app, HICON icon) : m_app(app), m_balloon(app.Handle(), 0)
{
    m_iconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    m_iconData.hWnd = m_app.Handle();
    m_iconData.uID = 0;
    m_iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_iconData.uCallbackMessage = Win32AppWindow::TrayMessage;
    m_iconData.hIcon = icon;
    m_app.SetTrayHandlers(
        [this](LPARAM message) {
            if (message == NIN_BALLOONUSERCLICK && m_onNoticeClick) {
                m_onNoticeClick();
                return;
            }
            if (!m_onMouse)
                return;
            // Only the button presses count; releases and double clicks did their part already.
            POINT cursor{};
            GetCursorPos(&cursor);
            m_onMouse(message == WM_LBUTTONDOWN   ? TrayMouse::LeftButtonDown
                      : message == WM_RBUTTONDOWN ? TrayMouse::RightButtonDown
                                                  : TrayMouse::Other,
                      Point{cursor.x, cursor.y});
        },
        [this] {
            if (m_added)
                m_inTray = Shell_NotifyIconA(NIM_ADD, &m_iconData) != FALSE;
        });
    m_app.SetOnPopupShowing([this](bool showing) {
        if (showing == m_popupShowing)
            return;
        m_popupShowing = showing;
        if (m_added)
            ModifyIcon();
    });
}

Win32TrayIcon::~Win32TrayIcon()
{
    if (m_added)
        Remove();
    m_app.SetTrayHandlers(nullptr, nullptr);
    m_app.SetOnPopupShowing(nullptr);
}

void Win32TrayIcon::CopyTip(const std::string& tip)
{
    std::memset(m_tip, 0, sizeof m_tip);
    std::memcpy(m_tip, tip.data(), std::min<std::size_t>(tip.size(), 63));
    // An empty tip shows none.
    std::memset(m_iconData.szTip, 0, sizeof m_iconData.szTip);
    if (!m_popupShowing)
        std::memcpy(m_iconData.szTip, m_tip, sizeof m_tip);
}

void Win32TrayIcon::ModifyIcon()
{
    CopyTip(m_tip);
    Shell_NotifyIconA(NIM_MODIFY, &m_iconData);
}

void Win32TrayIcon::Add(const std::string& tip)
{
    // The record keeps its first, 8-bit form; a character the code page lacks shows as '?'.
    CopyTip(SystemCodePageMarks(tip));
    // Without a tray yet, the icon comes with TaskbarCreated.
    m_inTray = Shell_NotifyIconA(NIM_ADD, &m_iconData) != FALSE;
    m_added = true;
}

void Win32TrayIcon::SetTip(const std::string& tip)
{
    CopyTip(SystemCodePageMarks(tip));
    Shell_NotifyIconA(NIM_MODIFY, &m_iconData);
}

void Win32TrayIcon::ShowNotice(const TrayNotice& notice)
{
    if (m_added)
        m_balloon.Show(notice.title, notice.body, notice.quiet);
}

void Win32TrayIcon::Remove()
{
    Shell_NotifyIconA(NIM_DELETE, &m_iconData);
    m_added = false;
}

}  // namespace pelivar
