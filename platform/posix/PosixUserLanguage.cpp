#include <cstdlib>

#include "engine/Platform.h"

namespace pelivar {

// The variables rather than setlocale's answer: a language is chosen even where its locale is
// not installed, as gettext chooses it.
Language UserLanguage()
{
    return LanguageOfEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace pelivar
