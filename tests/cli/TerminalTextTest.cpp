// The terminal filter on its own: controls become '?', real characters stay, whatever bytes
// carry them in the program's 8-bit text.

#include <gtest/gtest.h>

#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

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
    // A carriage return stays when a line feed follows it and is replaced when it stands alone.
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

#ifdef _WIN32
TEST(TerminalText, CodePageCharactersAreJudgedAsCharacters)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252";
    Check({
        // U+0081 and U+009D keep their own bytes in code page 1252.
        {"C1 controls",
         "a\x81"
         "b\x9d"
         "c",
         "a?b?c"},
        {"A circumflex and the euro sign", "\xc2\x80", "\xc2\x80"},
        {"letters of the upper half",
         "Bucure\xba"
         "ti \xe9",
         "Bucure\xba"
         "ti \xe9"},
    });
}
#else
TEST(TerminalText, Utf8CharactersAreJudgedAsCharacters)
{
    // Bytes 0x82 and 0x99 lie in the C1 range but are parts of longer characters here, so they
    // must stay.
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
#endif

}  // namespace
}  // namespace pelivar
