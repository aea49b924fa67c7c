#pragma once
// The toolkit's fonts as GDI fonts that delete themselves.

#include <windows.h>

#include "engine/UniqueHandle.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

inline void DeleteFont(HFONT font)
{
    DeleteObject(font);
}

using GdiFont = UniqueHandle<HFONT, nullptr, DeleteFont>;

// font at its character height in pixels, as the forms give it.
GdiFont CreateGdiFont(const Font& font);
// The font of the system's message boxes, which the dialogs' controls are measured in.
GdiFont CreateMessageFont();

}  // namespace pelivar
