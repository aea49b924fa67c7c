#include "TerminalText.h"

namespace pelivar {

std::string TerminalText(const std::string& text)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const bool lineEnd = c == '\n' || (c == '\r' && next == '\n');
        if (c < 0x20 && c != '\t' && !lineEnd) {
            safe += '?';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            safe += '?';
            ++i;
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

}  // namespace pelivar
