#pragma once
#include <windows.h>
#include <shellapi.h>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32Balloon.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The icon through Shell_NotifyIconA with the first, smallest NOTIFYICONDATAA form, which
// every shell accepts: 88 bytes in the 32-bit program.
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
    const NOTIFYICONDATAA& IconData() const { return m_iconData; }
    const Win32Balloon& Balloon() const { return m_balloon; }

private:
    void CopyTip(const std::string& tip);
    // Hands the record to the shell again, without the tip while the pop-up shows.
    void ModifyIcon();

    Win32AppWindow& m_app;
    NOTIFYICONDATAA m_iconData{};
    bool m_added = false;
    bool m_inTray = false;
    bool m_popupShowing = false;
    char m_tip[64] = {};  // the tip shown while no pop-up does
    std::function<void(TrayMouse, std::optional<Point>)> m_onMouse;
    Win32Balloon m_balloon;
    std::function<void()> m_onNoticeClick;
};

}  // namespace pelivar
