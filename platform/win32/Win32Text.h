#pragma once
#include <string>

namespace pelivar {

// UTF-16 text from the system to the program's 8-bit text in the system code page, and back.
std::string NarrowText(const wchar_t* text, std::size_t length);
std::wstring WidenText(const std::string& text);

}  // namespace pelivar
