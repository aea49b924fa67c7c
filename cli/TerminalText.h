#pragma once
#include <string>

namespace pelivar {

// Text from outside the program made safe to print on a terminal: every C0 control character
// but tab and the line ends (LF, CR LF), and every C1 control character (U+0080 to U+009F,
// UTF-8 encoded), becomes '?'. A document can then neither retitle, clear nor otherwise steer
// the user's terminal.
std::string TerminalText(const std::string& text);

}  // namespace pelivar
