#include <windows.h>

#include "engine/Platform.h"

namespace pelivar {

// The display language the user chose for Windows, not the format settings: those may be
// Romanian on an English system.
Language UserLanguage()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ROMANIAN ? Language::Romanian : Language::English;
}

}  // namespace pelivar
