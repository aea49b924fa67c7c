// The handler std::terminate calls by default, replaced for the tray program: the library's
// own one prints the uncaught exception's demangled type to a console the program does not
// have, and its demangler alone would be a sixth of the executable.
#include <cstdlib>

namespace __gnu_cxx {

// The library declares it by this reserved name, which is what replaces its own.
void __verbose_terminate_handler()  // NOLINT(bugprone-reserved-identifier)
{
    std::abort();
}

}  // namespace __gnu_cxx
