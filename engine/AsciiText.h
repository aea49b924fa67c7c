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

constexpr char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// text with its ASCII letters in upper case.
std::string UpperCaseAscii(std::string text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// text without the blanks at either end.
std::string_view TrimmedView(std::string_view text);

inline std::string Trimmed(std::string_view text)
{
    return std::string(TrimmedView(text));
}

}  // namespace pelivar
