#pragma once
#include <string>

namespace pelivar {

// The program's text is UTF-8 throughout; the system's is UTF-16. These convert at the boundary.
// NarrowText gives "" for text that is not valid UTF-16 (an unpaired surrogate), and
// ValidUtf16 tells such text apart from empty text.
std::string NarrowText(const wchar_t* text, std::size_t length);
std::string NarrowText(const std::wstring& text);
bool ValidUtf16(const std::wstring& text);
// Invalid UTF-8 becomes U+FFFD.
std::wstring WidenText(const std::string& text);
// UTF-8 text for a call that takes the system code page's 8-bit text: each character the code
// page lacks becomes '?', but the ellipsis becomes "..." where there is none.
std::string SystemCodePageMarks(const std::string& text);
// The system code page's 8-bit text (what an A call gives) as UTF-8.
std::string FromSystemCodePage(const std::string& text);
// The system's words for an error code, from module's messages when given (a library's own
// codes), without the line end and full stop; "error N" when there are none.
std::string SystemErrorText(unsigned long error, const char* module = nullptr);

}  // namespace pelivar
