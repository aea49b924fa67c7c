/*
 * Runs the platform's profile reader and writer against real files in a temporary folder and
 * compares results byte for byte. The reading tests walk tables of file contents and expected
 * values, from odd quoting to lines of many megabytes. The writing tests check the file's exact
 * bytes, read the value back and list the folder, so a leftover temporary copy shows up as well.
 * Two further tests cover threads writing at once and writes that must fail without a trace. The
 * fixture ties them together: one path that the tests fill, and one default value that no test
 * file contains.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/Platform.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::Exists;
using test::ReadBytes;
using test::WriteBytes;

// A string literal with its NUL bytes.
template <std::size_t N>
std::string Bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 drops that one and keeps those inside. Building
    // the string from the pointer alone would stop at the first NUL: the "binary" case, which
    // starts with one, would become an empty file.
    return std::string(text, N - 1);
}

// GoogleTest builds a new fixture for each test, so no test sees another's file. The members
// depend on their order: profile refers into platform, and ini is made from folder.
class ProfileFileTest : public ::testing::Test {
protected:
    Platform platform = MakePlatform();
    ProfileFile& profile = *platform.profile;
    test::TempFolder folder;
    std::string ini = folder / "exval.ini";

    // The default is a text that no case stores, which tells a key that was not found from one
    // found with an empty value: "currency=" must give "", a missing key "<default>".
    std::string Read(const std::string& key, const std::string& def = "<default>")
    {
        return profile.ReadString(ini, "options", key, def);
    }
};

TEST_F(ProfileFileTest, ReadsValuesByTheProfileRules)
{
    struct Case {
        const char* name;
        std::string file;
        const char* key;
        std::string expected;
    };
    // Longer than the 2047 bytes a value may have, so 953 of the 3000 must be cut off.
    const std::string longValue(3000, 'X');
    // Quotes go only as a matching pair of two characters, and only once: ""EUR"" gives "EUR" with
    // its inner quotes, and a lone quote stays although it is both the first and the last
    // character. Blanks are trimmed outside the quotes, not inside. In the long quoted case the
    // opening quote must go before the cut, or the result would hold a quote and 2046 X instead of
    // 2047 X.
    const Case cases[] = {
        {"plain", "[options]\ncurrency=EUR,USD\n", "currency", "EUR,USD"},
        {"section and key in other cases", "[OPTIONS]\nCurrency=EUR\n", "currency", "EUR"},
        {"key asked in upper case", "[Options]\ncurrency=EUR\n", "CURRENCY", "EUR"},
        {"value case kept", "[options]\ncurrency=eur,usd\n", "currency", "eur,usd"},
        {"blanks around", "  [options]  \n   currency   =   EUR,USD   \n", "currency", "EUR,USD"},
        {"tabs around", "[options]\n\tcurrency\t=\tEUR\t\n", "currency", "EUR"},
        {"CR LF line ends", "[options]\r\ncurrency=EUR\r\npath=/x\r\n", "currency", "EUR"},
        {"no final line end", "[options]\ncurrency=EUR", "currency", "EUR"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[options]\ncurrency=EUR\n", "currency", "EUR"},
        {"double quotes", "[options]\ncurrency=\"EUR\"\n", "currency", "EUR"},
        {"single quotes", "[options]\ncurrency='EUR'\n", "currency", "EUR"},
        {"blanks inside quotes kept", "[options]\ncurrency=\" EUR \"\n", "currency", " EUR "},
        {"only one pair of quotes", "[options]\ncurrency=\"\"EUR\"\"\n", "currency", "\"EUR\""},
        {"quotes that do not match", "[options]\ncurrency=\"EUR'\n", "currency", "\"EUR'"},
        {"opening quote only", "[options]\ncurrency=\"EUR\n", "currency", "\"EUR"},
        {"a lone quote", "[options]\ncurrency=\"\n", "currency", "\""},
        {"empty quotes", "[options]\ncurrency=\"\"\n", "currency", ""},
        {"empty value is not the default", "[options]\ncurrency=\n", "currency", ""},
        {"blank value", "[options]\ncurrency=   \n", "currency", ""},
        {"'=' inside the value", "[options]\ncurrency=A=B\n", "currency", "A=B"},
        {"first of two keys wins", "[options]\ncurrency=EUR\ncurrency=USD\n", "currency", "EUR"},
        {"only the first section of a name counts", "[options]\npath=/x\n[other]\n[options]\ncurrency=USD\n",
         "currency", "<default>"},
        {"key in another section", "[other]\ncurrency=USD\n[options]\npath=/x\n", "currency", "<default>"},
        {"key before any section", "currency=USD\n[options]\npath=/x\n", "currency", "<default>"},
        {"section missing", "[other]\ncurrency=USD\n", "currency", "<default>"},
        {"key missing", "[options]\npath=/x\n", "currency", "<default>"},
        {"prefix of a key is another key", "[options]\ncurrencyx=USD\ncurrenc=GBP\n", "currency", "<default>"},
        {"commented line", "[options]\n;currency=USD\ncurrency=EUR\n", "currency", "EUR"},
        {"comment after the section name", "[options] ; mine\ncurrency=EUR\n", "currency", "EUR"},
        {"'[' without ']' is a plain line", "[options]\n[broken\ncurrency=EUR\n", "currency", "EUR"},
        // A line without '=' is a key without a value: it reads as the default and, being the
        // first of its name, hides a later line.
        {"line without '='", "[options]\ncurrency\n", "currency", "<default>"},
        {"line without '=' comes first", "[options]\ncurrency\ncurrency=USD\n", "currency", "<default>"},
        {"other lines without '='", "[options]\nhello world\ncurrency=EUR\n", "currency", "EUR"},
        {"value cut to 2047 bytes", "[options]\ncurrency=" + longValue + "\n", "currency", longValue.substr(0, 2047)},
        {"long quoted value cut to 2047 bytes", "[options]\ncurrency=\"" + longValue + "\"\n", "currency",
         longValue.substr(0, 2047)},
        {"2047 bytes kept whole", "[options]\ncurrency=" + longValue.substr(0, 2047) + "\n", "currency",
         longValue.substr(0, 2047)},
        {"binary", Bytes("\0\xff\xfe[\x01=\x02\n\x80\x81options]\ncurrency\0=EUR\n"), "currency", "<default>"},
        {"binary around a good section", Bytes("\x89PNG\r\n\x1a\n\0\0\0\n[options]\ncurrency=EUR\n\xff\xfe"),
         "currency", "EUR"},
        {"empty file", "", "currency", "<default>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so a reader that held on to an earlier case's contents would
        // fail at the next one.
        WriteBytes(ini, c.file);
        EXPECT_EQ(Read(c.key), c.expected);
    }
}

TEST_F(ProfileFileTest, MissingOrUnreadableFileGivesTheDefault)
{
    EXPECT_EQ(profile.ReadString(folder / "none.ini", "options", "currency", "EUR,USD"), "EUR,USD");
    EXPECT_EQ(profile.ReadString(folder / "missing/exval.ini", "options", "currency", "EUR,USD"), "EUR,USD");
    // A folder in place of the file. On Linux opening a folder for reading can succeed and only
    // the read fails, so both steps must lead to the default.
    EXPECT_EQ(profile.ReadString(folder.Path(), "options", "currency", "EUR,USD"), "EUR,USD");
    EXPECT_EQ(profile.ReadString("", "options", "currency", "EUR,USD"), "EUR,USD");
}

// Huge files are read line by line: a line of many megabytes or a long file before the
// section does not stop the key from being found.
TEST_F(ProfileFileTest, HugeFilesAreRead)
{
    // 24 MiB in one line, far beyond the 2047 bytes a value may have.
    const std::string longLine(24 * 1024 * 1024, 'Z');
    std::string manyLines;
    // About 3 MB of short lines, all in [other], which must be passed before [options] is reached.
    for (int i = 0; i < 200000; ++i)
        manyLines += "key" + std::to_string(i) + "=value\n";
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    // The huge section name has a currency of its own, USD: the reader must still see that line as
    // the start of a different section and go on to EUR. The binary line gets its NUL from a
    // counted constructor, since a plain "\0" literal would add nothing.
    const Case cases[] = {
        {"one huge line first", longLine + "\n[options]\ncurrency=EUR\n", "EUR"},
        {"huge value", "[options]\ncurrency=" + longLine + "\n", longLine.substr(0, 2047)},
        {"huge quoted value", "[options]\ncurrency=\"" + longLine + "\"\n", longLine.substr(0, 2047)},
        {"huge section name", "[" + longLine + "]\ncurrency=USD\n[options]\ncurrency=EUR\n", "EUR"},
        {"many lines first", "[other]\n" + manyLines + "[options]\ncurrency=EUR\n", "EUR"},
        {"huge binary line", std::string(1, '\0') + longLine + "\xff", "<default>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(ini, c.file);
        EXPECT_EQ(Read("currency"), c.expected);
    }
}

TEST_F(ProfileFileTest, WriteChangesOneLineAndKeepsEveryOtherByte)
{
    struct Case {
        const char* name;
        std::string before;  // "-": no file
        const char* key;
        const char* value;
        std::string after;
    };
    // A changed line keeps its key's spelling and the blanks around '=', while the blank after the
    // old value goes: "Currency = USD " becomes "Currency = EUR,GBP". A new key goes after the
    // last line of its section that is not blank, so the empty line before [other] stays where it
    // was. New lines take the file's own line ends, CR LF where it has them, and a key added to a
    // file without a final line end leaves it without one.
    const Case cases[] = {
        {"new file", "-", "currency", "EUR", "[options]\ncurrency=EUR\n"},
        {"empty file", "", "currency", "EUR", "[options]\ncurrency=EUR\n"},
        {"value changed in place", "[options]\ncurrency=USD\nrefreshtime=13:30:02\n", "currency", "EUR",
         "[options]\ncurrency=EUR\nrefreshtime=13:30:02\n"},
        {"other sections, comments, unknown keys and blanks kept",
         "; written by hand\n[other]\ncurrency=X\n\n[Options]\npath = /srv/rates \nCurrency = USD \n"
         "refreshtype=auto\nunknown=1\n\n\n[last]\nk = v",
         "currency", "EUR,GBP",
         "; written by hand\n[other]\ncurrency=X\n\n[Options]\npath = /srv/rates \nCurrency = EUR,GBP\n"
         "refreshtype=auto\nunknown=1\n\n\n[last]\nk = v"},
        {"quoted value replaced", "[options]\ncurrency=\"USD\"\n", "currency", "EUR", "[options]\ncurrency=EUR\n"},
        {"only the first of two keys changes", "[options]\ncurrency=USD\ncurrency=GBP\n", "currency", "EUR",
         "[options]\ncurrency=EUR\ncurrency=GBP\n"},
        {"line without '=' gets the value", "[options]\ncurrency\npath=/x\n", "currency", "EUR",
         "[options]\ncurrency=EUR\npath=/x\n"},
        {"new key at the end of its section", "[options]\npath=/x\n\n[other]\nx=1\n", "refreshtime", "13:30:02",
         "[options]\npath=/x\nrefreshtime=13:30:02\n\n[other]\nx=1\n"},
        {"new key under a bare section name", "[options]\n[other]\nx=1\n", "currency", "EUR",
         "[options]\ncurrency=EUR\n[other]\nx=1\n"},
        {"new key in a last section without final line end", "[options]\npath=/x", "currency", "EUR",
         "[options]\npath=/x\ncurrency=EUR"},
        {"new section at the end", "[other]\nx=1\n", "currency", "EUR", "[other]\nx=1\n[options]\ncurrency=EUR\n"},
        {"new section after a file without final line end", "[other]\nx=1", "currency", "EUR",
         "[other]\nx=1\n[options]\ncurrency=EUR\n"},
        {"CR LF file: value in place", "[options]\r\ncurrency=USD\r\npath=/x\r\n", "currency", "EUR",
         "[options]\r\ncurrency=EUR\r\npath=/x\r\n"},
        {"CR LF file: new key", "[options]\r\npath=/x\r\n\r\n[b]\r\n", "currency", "EUR",
         "[options]\r\npath=/x\r\ncurrency=EUR\r\n\r\n[b]\r\n"},
        {"CR LF file: new section", "[a]\r\nx=1\r\n", "currency", "EUR", "[a]\r\nx=1\r\n[options]\r\ncurrency=EUR\r\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[options]\ncurrency=USD\n", "currency", "EUR",
         "\xEF\xBB\xBF[options]\ncurrency=EUR\n"},
        {"empty value written", "[options]\ncurrency=USD\n", "currency", "", "[options]\ncurrency=\n"},
        {"binary bytes kept", Bytes("\0\xff[x]\n\x01=\x02\r\n[options]\ncurrency=\x80\0\n\xfe"), "currency", "EUR",
         Bytes("\0\xff[x]\n\x01=\x02\r\n[options]\ncurrency=EUR\n\xfe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its file here. On the first pass there is none, so the result is
        // not looked at.
        std::remove(ini.c_str());
        // "-" and "" are different cases: no file at all, and a file of zero bytes.
        if (c.before != "-")
            WriteBytes(ini, c.before);
        // A failed write ends the whole test here, while the checks below let the remaining cases
        // run.
        ASSERT_TRUE(profile.WriteString(ini, "options", c.key, c.value));
        EXPECT_EQ(ReadBytes(ini), c.after);
        EXPECT_EQ(Read(c.key), c.value);
        // The new contents are swapped in from a copy; after a successful write no such copy may
        // be left beside the file.
        EXPECT_EQ(folder.Listing(), "exval.ini");
    }
}

TEST_F(ProfileFileTest, WritesInTurnKeepTheFileReadable)
{
    // CHF is added at the end of the section and refreshtime after it. The third write then
    // changes the currency line where it stands, so currency stays ahead of refreshtime in the
    // expected bytes.
    WriteBytes(ini, "[options]\r\npath=C:/rates\r\nrefreshtype=Auto\r\n");
    ASSERT_TRUE(profile.WriteString(ini, "options", "currency", "CHF"));
    ASSERT_TRUE(profile.WriteString(ini, "options", "refreshtime", "07:00:00"));
    ASSERT_TRUE(profile.WriteString(ini, "options", "currency", "EUR,USD"));
    EXPECT_EQ(ReadBytes(ini),
              "[options]\r\npath=C:/rates\r\nrefreshtype=Auto\r\ncurrency=EUR,USD\r\nrefreshtime=07:00:00\r\n");
    EXPECT_EQ(Read("path"), "C:/rates");
    EXPECT_EQ(Read("refreshtype"), "Auto");
}

// Writers of different keys at the same moment, as the tray program's threads and the companion
// write refresh.ini: each write reads the file, changes one line and swaps a new copy in, and
// none may drop a line another wrote meanwhile.
TEST_F(ProfileFileTest, SimultaneousWritersOfDifferentKeysKeepEveryKey)
{
    // Six threads with ten keys each make 60 keys, from "0-0" to "5-9". No file exists at the
    // start, so the writers also compete to create it.
    constexpr int Writers = 6;
    constexpr int KeysEach = 10;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        // w is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the threads are joined before the test
        // returns.
        threads.emplace_back([&, w] {
            for (int k = 0; k < KeysEach; ++k) {
                // Even writers share one section and odd ones the other, so they collide both
                // within a section and across sections.
                const std::string section = w % 2 == 0 ? "automatic" : "history";
                if (!profile.WriteString(ini, section, std::to_string(w) + "-" + std::to_string(k), "kept"))
                    ++failed;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed.load(), 0);
    // Counted apart from failed: a write can report success and still have its line dropped by
    // another writer's copy. The empty default makes a missing key count as lost.
    int lost = 0;
    for (int w = 0; w < Writers; ++w) {
        for (int k = 0; k < KeysEach; ++k) {
            const std::string section = w % 2 == 0 ? "automatic" : "history";
            lost += profile.ReadString(ini, section, std::to_string(w) + "-" + std::to_string(k), "") != "kept";
        }
    }
    EXPECT_EQ(lost, 0) << "of " << Writers * KeysEach;
    EXPECT_EQ(folder.Listing(), "exval.ini");
}

TEST_F(ProfileFileTest, FailedWriteLeavesEverythingAsItWas)
{
    // The file inside shows that a refused write neither replaces nor empties the folder.
    std::string folderAsTarget = folder / "Pelivar";
    ASSERT_TRUE(platform.folders->CreateFolder(folderAsTarget));
    WriteBytes(folderAsTarget + "/inside.txt", "x");
    struct Case {
        const char* name;
        std::string target;
    };
    // One target fails because there is no folder to put a copy in, the other because a folder
    // already has the name.
    const Case cases[] = {
        {"folder missing", folder / "missing/exval.ini"},
        {"target is a folder", folderAsTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(profile.WriteString(c.target, "options", "currency", "EUR"));
        EXPECT_EQ(folder.Listing(), "Pelivar");
        EXPECT_EQ(ReadBytes(folderAsTarget + "/inside.txt"), "x");
    }
    // A failed write must not create the missing folder on its way.
    EXPECT_FALSE(Exists(folder / "missing"));
}

}  // namespace
}  // namespace pelivar
