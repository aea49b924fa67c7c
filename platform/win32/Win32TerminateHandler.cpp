// The handler std::terminate calls by default, replaced for the tray program: the library's
// own one prints the uncaught exception's demangled type to a console the program does not
// have, and its demangler alone would be a sixth of the executable.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
