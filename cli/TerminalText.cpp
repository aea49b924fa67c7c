/*
 * Replaces control characters in UTF-8 text with '?'; the field variant first gives up tabs and
 * line ends as well, then hands the rest to the general one.
 */
#include "cli/TerminalText.h"

namespace pelivar {

namespace {

bool IsControl(unsigned long c, unsigned long next)
{
    const bool lineEnd = c == '\n' || (c == '\r' && next == '\n');
    return (c < 0x20 && c != '\t' && !lineEnd) || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

std::string TerminalText(const std::string& text)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // At the end of the text 0 stands in, so a final lone CR is no line end and becomes '?'.
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x80 && IsControl(c, next)) {
            safe += '?';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F, two bytes in UTF-8.
            safe += '?';
            // Skips the second byte: C2 9B gives one '?', not two.
            ++i;
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

std::string TerminalFieldText(const std::string& text)
{
    std::string field = text;
    for (char& c : field) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = '?';
    }
    return TerminalText(field);
}

}  // namespace pelivar
