#pragma once
// One of the tray program's commands, as the menu and the no-tray window offer them.

#include <functional>
#include <string>

namespace pelivar {

struct Command {
    std::string caption;  // with its access key, "&Refresh"
    std::function<void()> run;
};

}  // namespace pelivar
