#pragma once
#include <cstdio>
#include <string>

namespace pelivar {

// Writes the program's UTF-8 text to stream. A Windows console is given the characters
// themselves (whatever its code page); a file or a pipe, and every POSIX stream, the UTF-8 bytes.
void Print(std::FILE* stream, const std::string& text);

}  // namespace pelivar
