#pragma once
#include <string>

namespace pelivar {

// UTF-16 text from the system to the program's 8-bit text in the system code page, and back.
std::string NarrowText(const wchar_t* text, std::size_t length);
std::wstring WidenText(const std::string& text);
// The front end's one non-ASCII mark, the ellipsis, written in UTF-8 ("\xe2\x80\xa6"), in the
// system code page (0x85 in the Western and Central European ones), "..." where it has none.
std::string SystemCodePageMarks(std::string text);
// The system's words for an error code, from module's messages when given (a library's own
// codes), without the line end and full stop; "error N" when there are none.
std::string SystemErrorText(unsigned long error, const char* module = nullptr);

}  // namespace pelivar
