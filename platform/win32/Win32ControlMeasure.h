#pragma once
// What a form control needs for its text, in the system's message font (the forms' font).

#include <windows.h>

#include <string>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// Toolkit::MeasureControl with the system's message font (or `font`) and metrics.
Size MeasureDialogControl(DialogControl control, const std::string& text, const Font* font);

}  // namespace pelivar
