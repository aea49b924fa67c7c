#pragma once
// The program's icon in the notification area.

#include <QSystemTrayIcon>

#include <functional>

#include "Toolkit.h"

namespace pelivar {

class QtTrayIcon : public TrayIcon {
public:
    explicit QtTrayIcon(const QIcon& icon);

    void Add(const std::string& tip) override;
    void SetTip(const std::string& tip) override;
    void Remove() override;
    void SetOnMouse(std::function<void(TrayMouse, std::optional<Point>)> onMouse) override;

private:
    QSystemTrayIcon m_icon;
    std::function<void(TrayMouse, std::optional<Point>)> m_onMouse;
};

}  // namespace pelivar
