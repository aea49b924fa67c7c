#include "cli/TerminalText.h"

#ifdef _WIN32
#include "platform/win32/Win32Text.h"
#endif

namespace pelivar {

namespace {

bool IsControl(unsigned long c, unsigned long next)
{
    const bool lineEnd = c == '\n' || (c == '\r' && next == '\n');
    return (c < 0x20 && c != '\t' && !lineEnd) || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

#ifdef _WIN32

std::string TerminalText(const std::string& text)
{
    // Back to characters: in a code page a control's byte may be a real character's elsewhere.
    std::wstring wide = WidenText(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (IsControl(wide[i], i + 1 < wide.size() ? wide[i + 1] : 0))
            wide[i] = L'?';
    }
    return NarrowText(wide.data(), wide.size());
}

#else

std::string TerminalText(const std::string& text)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x80 && IsControl(c, next)) {
            safe += '?';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F, two bytes in UTF-8.
            safe += '?';
            ++i;
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

#endif

}  // namespace pelivar
