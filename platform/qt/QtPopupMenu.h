#pragma once
// The tray menu, opened by the program itself at the pointer.

#include <QMenu>

#include "Toolkit.h"

namespace pelivar {

class QtPopupMenu : public PopupMenu {
public:
    void SetItems(std::vector<MenuItem> items) override;
    void Popup(Point at) override;

private:
    QMenu m_menu;
};

}  // namespace pelivar
