#pragma once
// The application icon of the tray and the windows.

#include <QIcon>

namespace pelivar {

// The program's own icon in the sizes the build rendered, or a drawn stand-in when none is built in.
QIcon ApplicationIcon();

}  // namespace pelivar
