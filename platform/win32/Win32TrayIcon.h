#pragma once
#include <windows.h>
#include <shellapi.h>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32Balloon.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The icon through Shell_NotifyIconW with the whole NOTIFYICONDATAW record, in the notification
// area's fourth version (NIM_SETVERSION 4): the icon answers the keyboard as well as the mouse
// (Enter or Space on the focused icon shows the pop-up, the menu key or Shift+F10 opens the
// menu), and its tip is kept whole in UTF-16.
class Win32TrayIcon : public TrayIcon {
public:
    Win32TrayIcon(Win32AppWindow& app, HICON icon);
    ~Win32TrayIcon() override;

    void Add(const std::string& tip) override;
    void SetTip(const std::string& tip) override;
    void Remove() override;
    void SetOnMouse(std::function<void(TrayMouse, std::optional<Point>)> onMouse) override
    {
        m_onMouse = std::move(onMouse);
    }
    // The shell draws no menus of its own: the program opens its menu at the right click.
    void SetContextMenu(PopupMenu&) override {}
    // The shell took the icon at the last NIM_ADD (a restarted shell's included).
    bool InTray() const override { return m_added && m_inTray; }
    void ShowNotice(const TrayNotice& notice) override;
    void WithdrawNotice() override { m_balloon.Hide(); }
    void SetOnNoticeClick(std::function<void()> onClick) override { m_onNoticeClick = std::move(onClick); }
    // The tip's room for a body comes with the later record size for the icon itself; until
    // then the tip holds its one line (the pop-up has the rest).
    void SetTipBody(const std::string&) override {}
    // The notification area shows no text beside an icon.
    void SetLabel(const std::string&) override {}
    void SetStaleMark(bool) override {}

    // The record handed to the shell.
    const NOTIFYICONDATAW& IconData() const { return m_iconData; }
    const Win32Balloon& Balloon() const { return m_balloon; }

private:
    void CopyTip(const std::wstring& tip);
    // Hands the record to the shell: NIM_ADD with the version after it.
    bool AddIcon();
    void Message(WPARAM wParam, LPARAM lParam);
    // Hands the record to the shell again, without the tip while the pop-up shows.
    void ModifyIcon();

    Win32AppWindow& m_app;
    NOTIFYICONDATAW m_iconData{};
    bool m_added = false;
    bool m_inTray = false;
    bool m_popupShowing = false;
    std::wstring m_tip;           // the tip shown while no pop-up does
    bool m_rightPressed = false;  // a right press whose context-menu message is still to come
    std::function<void(TrayMouse, std::optional<Point>)> m_onMouse;
    Win32Balloon m_balloon;
    std::function<void()> m_onNoticeClick;
};

}  // namespace pelivar
