#pragma once
// Choosing Qt's platform plug-in before the application object exists.

#include <optional>
#include <string>

namespace pelivar {

// Asks for the X11 plug-in under Wayland unless the user chose one: the pop-up must be placed
// at the pointer, which Wayland does not allow. Returns why the program cannot show windows
// (no display, or one that does not answer), or nullopt when Qt can start.
std::optional<std::string> PrepareDisplay();

}  // namespace pelivar
