#pragma once
// Byte-wise text helpers for the ASCII parts of stored files and typed input. Bytes outside
// ASCII are left as they are, whatever the encoding around them.

#include <string>
#include <string_view>

namespace pelivar {

// Space, tab, the line ends, vertical tab, form feed, and Ctrl-Z: old editors end text files
// with it, and a file written on Windows leaves a '\r' before each line end.
constexpr bool IsAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a';
}

constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// text without the blanks at either end.
constexpr std::string_view TrimmedView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsAsciiBlank(text[begin]))
        ++begin;
    while (end > begin && IsAsciiBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

inline std::string Trimmed(std::string_view text)
{
    return std::string(TrimmedView(text));
}

}  // namespace pelivar
