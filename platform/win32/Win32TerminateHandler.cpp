// The handler std::terminate calls by default, replaced for both programs: the library's own
// one prints the uncaught exception's demangled type (to a console the tray program does not
// have), and its demangler with the C library's formatter is some 75 KB of each executable.
#include <cstdlib>

namespace __gnu_cxx {

// The library declares it by this reserved name, which is what replaces its own.
void __verbose_terminate_handler()  // NOLINT(bugprone-reserved-identifier)
{
    std::abort();
}

}  // namespace __gnu_cxx
