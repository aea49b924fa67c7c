#pragma once
#include <string>

namespace pelivar {

// Text from outside the program made safe to print on a terminal: every C0 control character
// but tab and the line ends (LF, CR LF), and every C1 control character (U+0080 to U+009F),
// becomes '?'. A document can then neither retitle, clear nor otherwise steer the user's
// terminal. The text is judged by character in the program's UTF-8, so a real character whose
// encoding holds a control's byte stays.
std::string TerminalText(const std::string& text);

// A field of a tab-separated line from outside the program: TerminalText, with the tab and the
// line ends too made '?', so that it can split neither the line nor its fields.
std::string TerminalFieldText(const std::string& text);

}  // namespace pelivar
