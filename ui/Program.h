#pragma once
// The program's start and end around the toolkit's event loop.

#include "engine/Platform.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// Titles the application after its executable, creates the tray program, the options
// dialog and the about box in that order, runs the event loop until "&Exit", and lets
// the tray program save the settings and remove the icon. Returns the loop's exit code.
int RunProgram(Toolkit& toolkit, Platform& platform);

}  // namespace pelivar
