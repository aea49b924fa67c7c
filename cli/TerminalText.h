#pragma once
#include <string>

namespace pelivar {

// Text from outside the program made safe to print on a terminal: every C0 control character
// but tab and the line ends (LF, CR LF), and every C1 control character (U+0080 to U+009F),
// becomes '?'. A document can then neither retitle, clear nor otherwise steer the user's
// terminal. The text is judged by character in the program's 8-bit text (UTF-8 on POSIX, the
// system code page on Windows), so a real character that shares a byte with a control (the
// euro sign is 0x80 in code page 1252) stays.
std::string TerminalText(const std::string& text);

}  // namespace pelivar
