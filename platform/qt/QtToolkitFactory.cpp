// The toolkit of the Linux build.

#include <cstdio>

#include "platform/qt/QtDisplayCheck.h"
#include "platform/qt/QtToolkit.h"

namespace pelivar {

std::unique_ptr<Toolkit> MakeToolkit(int& argc, char** argv)
{
    // The display is checked before QtToolkit is built. On a problem the caller gets null, so it
    // must test the pointer before use.
    if (const std::optional<std::string> problem = PrepareDisplay()) {
        std::fprintf(stderr, "pelivar: %s\n", problem->c_str());
        return nullptr;
    }
    return std::make_unique<QtToolkit>(argc, argv);
}

}  // namespace pelivar
