#include <gtest/gtest.h>

#include "engine/AsciiText.h"

namespace pelivar {
namespace {

// Stored files come from editors on both systems: a value keeps reading with a '\r' or a tab
// after it, or an old editor's Ctrl-Z at the file's end.
TEST(AsciiText, TrimsEveryBlankAStoredFileCanCarry)
{
    EXPECT_EQ(Trimmed(" \t13:30:02\r\n"), "13:30:02");
    EXPECT_EQ(Trimmed("EUR,USD\x1a"), "EUR,USD");
    EXPECT_EQ(Trimmed("\v\f x y \f\v"), "x y");
    EXPECT_EQ(Trimmed(" \t\r\n"), "");
    EXPECT_EQ(Trimmed(""), "");
    // Not blanks: the code page's no-break space and UTF-8's bytes of one.
    EXPECT_EQ(Trimmed("\xa0x\xc2\xa0"), "\xa0x\xc2\xa0");
    EXPECT_EQ(Trimmed(std::string("x\0", 2)), std::string("x\0", 2));
}

TEST(AsciiText, UpperCasesOnlyAsciiLetters)
{
    const struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"eur,usd", "EUR,USD"},
        {"Eur huf", "EUR HUF"},
        {"az{`@[", "AZ{`@["},              // the neighbours of the letters stay
        {"\xe9\xc3\xa9", "\xe9\xc3\xa9"},  // é in the code page and in UTF-8 stays
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpperCaseAscii(c.text), c.upper) << c.text;
}

TEST(AsciiText, ComparesOnlyAsciiLettersWithoutCase)
{
    EXPECT_TRUE(EqualsIgnoringAsciiCase("RefreshTime", "refreshtime"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("am", "a.m."));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));        // one case step apart, but no letters
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xc9", "\xe9"));  // É and é in the code page stay apart
}

}  // namespace
}  // namespace pelivar
