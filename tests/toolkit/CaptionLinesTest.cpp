// How a label's caption falls into lines: the one rule the Qt, Win32 and fake labels share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/CaptionLines.h"

namespace pelivar {
namespace {

std::vector<std::string> Lines(const std::string& caption)
{
    std::vector<std::string> lines;
    for (const std::string_view line : CaptionLines(caption))
        lines.emplace_back(line);
    return lines;
}

TEST(CaptionLines, BreaksAtCrLfAndLfButNotAtTheEnd)
{
    struct Case {
        const char* caption;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // An empty label is as tall as one line.
        {"", {""}},
        {"\r\n", {""}},
        {"\n", {""}},
        {"Exchange rates (RON):", {"Exchange rates (RON):"}},
        {"Exchange rates (RON):\r\n   1 EUR= 4.9771\r\n", {"Exchange rates (RON):", "   1 EUR= 4.9771"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        // Only the last break starts no line; the empty lines before it are kept.
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n\r\nb", {"", "", "b"}},
        // A lone carriage return breaks nothing and stays in the text.
        {"a\rb", {"a\rb"}},
        {"a\r", {"a\r"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.caption), c.lines) << '"' << c.caption << '"';
}

}  // namespace
}  // namespace pelivar
