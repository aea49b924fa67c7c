// The terminal filter on its own: controls become '?', real characters stay, whatever bytes
// carry them in the program's UTF-8 (on Windows too).

#include <gtest/gtest.h>

#include <vector>

#include "cli/TerminalText.h"

namespace pelivar {
namespace {

// Tables of input and expected text go through TerminalText by way of Check, which names the
// failing case. The first test uses ASCII only and runs on each platform. The other has one form
// for code page 1252 and one for UTF-8, as the same byte can be a control in one and part of a
// letter in the other.
struct Case {
    const char* name;
    std::string text;
    std::string shown;
};

void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalText(c.text), c.shown);
    }
}

TEST(TerminalText, ControlsBecomeQuestionMarksAndLineEndsStay)
{
    Check({
        {"plain text", "   1 EUR= 5.0912\r\n\tDate\n", "   1 EUR= 5.0912\r\n\tDate\n"},
        {"escape sequence", "\x1b]0;owned\x07\x1b[2J", "?]0;owned??[2J"},
        {"carriage return alone", "5.09\r4.00", "5.09?4.00"},
        {"delete is no C0 control",
         "a\x7f"
         "b",
         "a\x7f"
         "b"},
    });
}

// A field of a tab-separated line can split neither the line nor its fields.
TEST(TerminalText, AFieldKeepsNoTabNorLineEnd)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"5.0960", "5.0960"}, {"100 HUF", "100 HUF"}, {"a\tb", "a?b"}, {"line\r\nnext\n", "line??next?"},
        {"\x1b[2J", "?[2J"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalFieldText(c.text), c.shown) << c.text;
}

TEST(TerminalText, Utf8CharactersAreJudgedAsCharacters)
{
    Check({
        {"C1 controls",
         "a\xc2\x81"
         "b\xc2\x9d"
         "c",
         "a?b?c"},
        {"A circumflex and the euro sign", "\xc3\x82\xe2\x82\xac", "\xc3\x82\xe2\x82\xac"},
        {"s comma below", "Bucure\xc8\x99ti", "Bucure\xc8\x99ti"},
    });
}

}  // namespace
}  // namespace pelivar
