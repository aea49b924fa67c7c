// The standard library's error paths for the Windows programs, which link it statically.
// libstdc++ keeps them in one object that drags in std::logic_error, its copy-on-write string
// and std::random_device: about 80 KB of a program that never uses them. Defined here, for the
// errors the containers and strings raise, that object stays out of the link. Each error still
// arrives as a std::exception with the library's message.

#include <exception>
#include <new>
#include <string>

namespace {

class LibraryError : public std::exception {
public:
    explicit LibraryError(const char* message) : m_message(message) {}
    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message;  // the library passes string literals
};

}  // namespace

namespace std {

void __throw_bad_alloc()
{
    throw bad_alloc();
}
void __throw_bad_array_new_length()
{
    throw bad_array_new_length();
}
void __throw_logic_error(const char* message)
{
    throw LibraryError(message);
}
void __throw_invalid_argument(const char* message)
{
    throw LibraryError(message);
}
void __throw_length_error(const char* message)
{
    throw LibraryError(message);
}
void __throw_out_of_range(const char* message)
{
    throw LibraryError(message);
}
// The format's arguments are left out: the message names the function and the check.
void __throw_out_of_range_fmt(const char* format, ...)
{
    throw LibraryError(format);
}

}  // namespace std
