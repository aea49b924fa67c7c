/*
 * Applies the one-byte helpers UpperAscii, LowerAscii and IsAsciiBlank across whole strings, so no
 * result depends on the locale.
 */
#include "engine/AsciiText.h"

namespace pelivar {

std::string UpperCaseAscii(std::string text)
{
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// The view points into text's own bytes, so it must not outlive them; an all-blank text gives an
// empty view.
std::string_view TrimmedView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsAsciiBlank(text[begin]))
        ++begin;
    while (end > begin && IsAsciiBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace pelivar
