/*
 * Checks the XML reader behind XmlDocument: which files load, how nodes are found and what text
 * comes out of them. Tests usually write bytes to a file in a temporary folder, load it, and walk
 * down from TopNode by child position to read attributes and text. All loads within a test go into
 * the same object, so a new load replaces the document and nodes have to be looked up again
 * afterwards. Malformed input, document type declarations, encodings, large files and files that
 * change between loads are covered, as are complete rate documents.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/Platform.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::WriteBytes;

// A string literal with its NUL bytes.
template <std::size_t N>
std::string Bytes(const char (&text)[N])
{
    // The explicit length keeps NUL bytes inside the literal; N - 1 leaves out the terminator.
    return std::string(text, N - 1);
}

class XmlDocumentTest : public ::testing::Test {
protected:
    Platform platform = MakePlatform();
    // Refers to the object that platform owns, so platform has to come first.
    XmlDocument& xml = *platform.xml;
    test::TempFolder folder;

    // Writes the bytes to a file and loads it.
    bool LoadText(const std::string& bytes, const std::string& name = "doc.xml")
    {
        WriteBytes(folder / name, bytes);
        // Loads over whatever xml held before; callers that expect a good document must assert the
        // result before they ask for nodes.
        return xml.Load(folder / name);
    }

    // Gives the id that the test documents use to mark elements, or nullopt for a node without
    // one, such as a comment or text.
    std::optional<std::string> Id(XmlNode node) const { return xml.Attribute(node, "id"); }
};

TEST_F(XmlDocumentTest, TopNodeMatchesQualifiedOrLocalName)
{
    struct Case {
        const char* name;
        std::string document;
        const char* wanted;
        bool found;
    };
    // The name asked for may be the whole qualified name or the part after the prefix; the
    // namespace address plays no role. Case counts, and an element further down is not a match.
    const Case cases[] = {
        {"no namespace", "<DataSet id='t'/>", "DataSet", true},
        {"default namespace", "<DataSet xmlns='https://www.bnr.ro/xsd' id='t'/>", "DataSet", true},
        {"prefixed", "<x:DataSet xmlns:x='http://www.bnr.ro/xsd' id='t'/>", "DataSet", true},
        {"prefixed, asked by qualified name", "<x:DataSet xmlns:x='urn:x' id='t'/>", "x:DataSet", true},
        {"after declaration, comment and PI", "<?xml version='1.0'?>\n<!-- c -->\n<?style x?>\n<DataSet id='t'/>",
         "DataSet", true},
        {"names are case-sensitive", "<dataset id='t'/>", "DataSet", false},
        {"not at the top", "<Envelope><DataSet id='t'/></Envelope>", "DataSet", false},
        {"another prefix's local name differs", "<x:DataSets xmlns:x='urn:x' id='t'/>", "DataSet", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These documents are all well formed, so they load even where the wanted name is not the
        // top one.
        ASSERT_TRUE(LoadText(c.document));
        XmlNode top = xml.TopNode(c.wanted);
        EXPECT_EQ(top != nullptr, c.found);
        if (top) {
            // The id shows that the node returned is the element itself and not a comment or
            // declaration ahead of it.
            EXPECT_EQ(Id(top), "t");
        }
    }
}

// Positions count comments, processing instructions, text and CDATA; white space between
// elements is not a node.
TEST_F(XmlDocumentTest, ChildPositionsCountEveryKeptNode)
{
    ASSERT_TRUE(
        LoadText("<r>\r\n  <!-- note -->\n\t<?pi data?>\n  <e id='0'/>\n  <e id='1'>t</e>"
                 "text<![CDATA[cd]]>\n  <e id='2'><i id='2.0'/></e>\n</r>\n"));
    XmlNode r = xml.TopNode("r");
    ASSERT_NE(r, nullptr);
    // Comment, processing instruction, two elements, text, CDATA and the last element make 7. Text
    // and CDATA stay separate nodes although they touch, and the line breaks and indents between
    // the others add nothing.
    EXPECT_EQ(xml.ChildCount(r), 7u);
    // Null marks the positions of nodes that are not elements and so have no id.
    const char* ids[] = {nullptr, nullptr, "0", "1", nullptr, nullptr, "2"};
    // Forwards, backwards and skipping about, interleaved with another parent's children.
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 6, 2, 0, 5, 3}) {
        SCOPED_TRACE(i);
        XmlNode child = xml.Child(r, i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Id(child), ids[i] ? std::optional<std::string>(ids[i]) : std::nullopt);
        // Asking for a child of another parent between two lookups would upset a reader that
        // remembers its last position for the wrong parent.
        XmlNode inner = xml.Child(xml.Child(r, 6), 0);
        EXPECT_EQ(Id(inner), "2.0");
    }
    EXPECT_EQ(xml.SingleText(xml.Child(r, 3)), "t");
    // Position 7 is one past the last child. Positions out of range give null, so a caller can
    // walk until null comes back.
    EXPECT_EQ(xml.Child(r, 7), nullptr);
    EXPECT_EQ(xml.Child(r, 1000), nullptr);
    // An element without content has no child at position 0 and a count of 0.
    EXPECT_EQ(xml.Child(xml.Child(r, 2), 0), nullptr);
    EXPECT_EQ(xml.ChildCount(xml.Child(r, 2)), 0u);
}

TEST_F(XmlDocumentTest, AttributeTellsAbsentFromEmpty)
{
    ASSERT_TRUE(
        LoadText("<r><Rate currency='EUR' multiplier='' note=\"a &amp; b &lt;&#x41;&#66;\" "
                 "x:currency='USD' xmlns:x='urn:x'>4.1234</Rate><!-- c --></r>"));
    // The element comes right after the start tag of r, so it is child 0 and the comment is child
    // 1.
    XmlNode rate = xml.Child(xml.TopNode("r"), 0);
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // An empty attribute gives "" and an absent one nullopt. Names are compared with case and
    // prefix, so x:currency does not get in the way of currency. References are resolved: &#x41;
    // and &#66; become A and B.
    const Case cases[] = {
        {"currency", "EUR"},    {"multiplier", ""},    {"note", "a & b <AB"}, {"Currency", std::nullopt},
        {"date", std::nullopt}, {"x:currency", "USD"}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xml.Attribute(rate, c.name), c.expected);
    }
    // A comment cannot have attributes; asking for one gives nullopt like an absent attribute.
    EXPECT_EQ(xml.Attribute(xml.Child(xml.TopNode("r"), 1), "currency"), std::nullopt);
}

TEST_F(XmlDocumentTest, SingleTextOfElements)
{
    struct Case {
        const char* name;
        const char* element;
        std::optional<std::string> expected;
    };
    // There is a result if the element has exactly one child and that is text or CDATA. White
    // space alone makes no node and so gives nullopt, while an empty CDATA is a node and gives "".
    // Entities do not split a text, but a comment does: 1<!-- c -->2 has three children.
    const Case cases[] = {
        {"text", "<Rate>4.1234</Rate>", "4.1234"},
        {"empty element", "<Rate/>", std::nullopt},
        {"start and end tag", "<Rate></Rate>", std::nullopt},
        {"white space only", "<Rate>  \n </Rate>", std::nullopt},
        {"empty CDATA", "<Rate><![CDATA[]]></Rate>", ""},
        {"entities", "<Rate>1 &lt; 2 &amp;&#x41;</Rate>", "1 < 2 &A"},
        {"CDATA", "<Rate><![CDATA[1<2]]></Rate>", "1<2"},
        {"element child", "<Rate><v>1</v></Rate>", std::nullopt},
        {"text and element", "<Rate>1<b/></Rate>", std::nullopt},
        {"text split by a comment", "<Rate>1<!-- c -->2</Rate>", std::nullopt},
        {"comment only", "<Rate><!-- c --></Rate>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper makes the tested element child 0 of r, so one lookup fits all cases.
        ASSERT_TRUE(LoadText(std::string("<r>") + c.element + "</r>"));
        EXPECT_EQ(xml.SingleText(xml.Child(xml.TopNode("r"), 0)), c.expected);
    }
}

TEST_F(XmlDocumentTest, DocumentsThatAreNotXmlDoNotLoad)
{
    const std::string good = test::RatesDocument("2026-12-15", "<Rate currency=\"EUR\">4.9741</Rate>");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The two cut documents come from the good one, so the missing end is their only fault; the
    // second stops after "cur" inside an attribute name. Trailing or leading text and a second top
    // element also break a document, even if the DataSet element itself is complete.
    const Case cases[] = {
        {"empty", ""},
        {"white space", " \r\n\t"},
        {"binary", Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<DataSet/>\xff\xfe")},
        {"plain text", "Nu sunt date disponibile"},
        {"HTML page",
         "<!DOCTYPE html>\n<html><head><meta charset=utf-8><title>Object moved</title></head>"
         "<body><p>Moved<br></body></html>"},
        {"gateway error page",
         "<html>\r\n<head><title>504 Gateway Time-out</title></head>\r\n<body>\r\n"
         "<center><h1>504 Gateway Time-out</h1></center>\r\n<hr><center>nginx</center>\r\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut in a tag", good.substr(0, good.find("currency") + 3)},
        {"text before the top element", "rates<DataSet/>"},
        {"text after the top element", "<DataSet/>rates"},
        {"two top elements", "<DataSet/><DataSet/>"},
        {"mismatched end tag", "<DataSet><Body></DataSet></Body>"},
        {"unquoted attribute", "<DataSet><Cube date=2026-12-15/></DataSet>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading a good document first makes the null below meaningful: a failed load must also
        // drop the document that was there before.
        ASSERT_TRUE(LoadText(good));
        EXPECT_FALSE(LoadText(c.bytes));
        EXPECT_EQ(xml.TopNode("DataSet"), nullptr);
    }
    EXPECT_FALSE(xml.Load(folder / "missing.xml"));
    // A folder exists but is no document; it must fail like the missing file and the empty path.
    EXPECT_FALSE(xml.Load(folder.Path()));
    EXPECT_FALSE(xml.Load(""));
}

// The byte order mark or the UTF-16 form decides the encoding; text comes out as UTF-8.
TEST_F(XmlDocumentTest, EncodingsComeOutAsUtf8)
{
    // The literal is split after \x98 because the E that follows is a hex digit and would be taken
    // into the escape.
    const std::string text =
        "<r><Rate currency='\xC8\x98"
        "EK'>1,5\xE2\x82\xAC</Rate></r>";
    // Turns UTF-8 text into UTF-16 with a byte order mark in front. It handles sequences of up to
    // three bytes, which fit one 16-bit unit; it makes no surrogate pairs and expects complete
    // sequences.
    auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        // Only ASCII and the three code points above are used.
        std::u16string units;
        for (std::size_t i = 0; i < ascii.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(ascii[i]);
            if (c < 0x80) {
                units += static_cast<char16_t>(c);
            } else if ((c & 0xE0) == 0xC0) {
                // Two bytes give 5 + 6 bits: C8 98 becomes 8 << 6 | 18 hex = 0218 hex. The extra
                // step skips the second byte.
                units += static_cast<char16_t>(((c & 0x1F) << 6) | (ascii[i + 1] & 0x3F));
                i += 1;
            } else {
                // Three bytes give 4 + 6 + 6 bits: E2 82 AC becomes 20AC hex.
                units +=
                    static_cast<char16_t>(((c & 0x0F) << 12) | ((ascii[i + 1] & 0x3F) << 6) | (ascii[i + 2] & 0x3F));
                i += 2;
            }
        }
        for (char16_t unit : units) {
            char high = static_cast<char>(unit >> 8);
            char low = static_cast<char>(unit & 0xFF);
            // For 20AC the bytes are 20 AC in big-endian and AC 20 in little-endian order. Adding
            // a std::string keeps the zero high byte of ASCII characters, which would end a C
            // string.
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The little- and big-endian documents declare the same encoding name, so the byte order has
    // to come from the mark.
    const Case cases[] = {
        {"UTF-8", "<?xml version='1.0' encoding='utf-8'?>" + text},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\r\n" + text},
        {"UTF-16 little-endian", utf16("<?xml version='1.0' encoding='UTF-16'?>" + text, false)},
        {"UTF-16 big-endian", utf16("<?xml version='1.0' encoding='UTF-16'?>" + text, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadText(c.bytes));
        XmlNode rate = xml.Child(xml.TopNode("r"), 0);
        EXPECT_EQ(xml.Attribute(rate, "currency"),
                  "\xC8\x98"
                  "EK");
        EXPECT_EQ(xml.SingleText(rate), "1,5\xE2\x82\xAC");
    }
}

// A DOCTYPE is never acted upon: no file is read for an external entity and no entity is
// expanded. Refusing such a document is as good as reading it without them.
TEST_F(XmlDocumentTest, DoctypeAndEntitiesAreInert)
{
    const std::string secret = "SECRET-4242";
    WriteBytes(folder / "secret.txt", secret);
    // The entity's value stands in the DTD itself, so reading this one file would be enough for
    // the secret to show up in the text.
    WriteBytes(folder / "evil.dtd", "<!ENTITY leak '" + secret + "'>");
    const std::string secretUrl = "file://" + folder.Path() + "/secret.txt";
    const std::string dtdUrl = "file://" + folder.Path() + "/evil.dtd";
    struct Case {
        const char* name;
        std::string document;
    };
    // The secret could come in through an entity, an external DTD or a parameter entity. The other
    // cases need no file: they test expansion of internal entities, nested ones included, and
    // references that nothing declares.
    const Case cases[] = {
        {"external entity", "<!DOCTYPE r [<!ENTITY xxe SYSTEM '" + secretUrl + "'>]><r><e a='1'>&xxe;</e></r>"},
        {"external DTD", "<!DOCTYPE r SYSTEM '" + dtdUrl + "'><r><e a='1'>&leak;</e></r>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtdUrl + "'> %p;]><r><e a='1'>&leak;</e></r>"},
        {"entity in an attribute", "<!DOCTYPE r [<!ENTITY in 'inside'>]><r><e a='&in;'>x</e></r>"},
        {"billion laughs", test::EntityBombDoctype("r") + "<r><e a='" + test::EntityBombReference + "'>" +
                               test::EntityBombReference + "</e></r>"},
        {"unknown entity", "<r><e a='1'>&nbsp;&unknown;</e></r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusing the document is a valid outcome, so the checks below apply only to those that
        // load.
        if (!LoadText(c.document))
            continue;
        XmlNode e = xml.Child(xml.TopNode("r"), 0);
        ASSERT_NE(e, nullptr);
        // Both places where an entity could expand are looked at; a missing text counts as empty
        // and passes.
        for (const std::optional<std::string>& text : {xml.SingleText(e), xml.Attribute(e, "a")}) {
            std::string value = text.value_or("");
            EXPECT_EQ(value.find(secret), std::string::npos) << value;
            EXPECT_EQ(value.find("inside"), std::string::npos) << value;
            // Nested entities would grow far beyond this size if they were expanded.
            EXPECT_LT(value.size(), 64u);
        }
    }
}

// Documents load again and again into the same object: a smaller one after a bigger one, and
// one of tens of megabytes.
TEST_F(XmlDocumentTest, LargeAndRepeatedLoads)
{
    std::string entries;
    for (int i = 0; i < 20000; ++i)
        entries += "<Rate currency=\"C" + std::to_string(i) + "\">" + std::to_string(i) + ".5</Rate>\n";
    const std::string big = test::RatesDocument("2026-12-15", entries);
    const std::string small = test::RatesDocument("2026-12-14", "<Rate currency=\"EUR\">4.9741</Rate>");
    // The second round loads the big document into an object that was closed, the first into a
    // fresh one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(LoadText(big, "big.xml"));
        // The rates hang below child 2 of child 1 of the top element. The line ends between the
        // 20000 entries are not nodes, so the count is exact.
        XmlNode cube = xml.Child(xml.Child(xml.TopNode("DataSet"), 1), 2);
        ASSERT_EQ(xml.ChildCount(cube), 20000u);
        EXPECT_EQ(xml.Attribute(cube, "date"), "2026-12-15");
        // One flag for all the entries instead of two expectations for each; the && stops further
        // lookups of text after the first mismatch.
        bool allRight = true;
        for (std::size_t i = 0; i < 20000; ++i) {
            XmlNode rate = xml.Child(cube, i);
            allRight = allRight && xml.Attribute(rate, "currency") == "C" + std::to_string(i) &&
                       xml.SingleText(rate) == std::to_string(i) + ".5";
        }
        EXPECT_TRUE(allRight);
        EXPECT_EQ(xml.Child(cube, 20000), nullptr);

        ASSERT_TRUE(LoadText(small, "small.xml"));
        // The node is looked up again because the old one belonged to the big document that this
        // load replaced.
        cube = xml.Child(xml.Child(xml.TopNode("DataSet"), 1), 2);
        EXPECT_EQ(xml.Attribute(cube, "date"), "2026-12-14");
        EXPECT_EQ(xml.SingleText(xml.Child(cube, 0)), "4.9741");
        xml.Close();
        // After Close there is no top node, just as after a failed load.
        EXPECT_EQ(xml.TopNode("DataSet"), nullptr);
    }

    std::string huge = "<r>";
    const std::string filler = "<e id='filler'>" + std::string(1000, 'x') + "</e>";
    // Each filler element is 1019 bytes, so the loop stops after 41161 of them, just above 40 MiB.
    while (huge.size() < 40u * 1024 * 1024)
        huge += filler;
    ASSERT_TRUE(LoadText(huge + "<e id='last'/></r>", "huge.xml"));
    XmlNode r = xml.TopNode("r");
    std::size_t count = xml.ChildCount(r);
    // The last position holds the marked element only if none of the elements before it was lost
    // or counted twice.
    EXPECT_EQ(Id(xml.Child(r, count - 1)), "last");
    std::remove((folder / "huge.xml").c_str());
}

// Each load reads the file as it is now: changed in place, replaced by a rename, removed.
TEST_F(XmlDocumentTest, EveryLoadReadsTheFileAfresh)
{
    const std::string path = folder / "exrate.xml";
    // Loads path again on every call, so each comparison below tests a fresh load. The two
    // fallback texts tell a failed load from a document without the date.
    auto date = [&]() -> std::string {
        if (!xml.Load(path))
            return "<no load>";
        return xml.Attribute(xml.Child(xml.Child(xml.TopNode("DataSet"), 1), 2), "date").value_or("<none>");
    };
    // The extra digits change the file's length: "41" gives 4.9741 and "" gives 4.97.
    auto document = [](const std::string& day, const std::string& extra) {
        return test::RatesDocument(day, "<Rate currency=\"EUR\">4.97" + extra + "</Rate>");
    };
    WriteBytes(path, document("2026-12-14", "41"));
    EXPECT_EQ(date(), "2026-12-14");
    WriteBytes(path, document("2026-12-15", "4100000000"));  // same file, longer
    EXPECT_EQ(date(), "2026-12-15");
    // Old bytes left over from the longer document would follow the new end and make it malformed.
    WriteBytes(path, document("2026-12-16", ""));  // same file, shorter
    EXPECT_EQ(date(), "2026-12-16");
    WriteBytes(folder / "new.xml", document("2026-12-17", "41"));
    // The path now leads to a different file, so a reader that held on to the old one would still
    // see the 16th.
    std::filesystem::rename(folder / "new.xml", path);
    EXPECT_EQ(date(), "2026-12-17");
    std::filesystem::remove(path);
    EXPECT_EQ(date(), "<no load>");
    // An empty file exists but is no document; the next write then shows that a failed load does
    // not block a later good one.
    WriteBytes(path, "");
    EXPECT_EQ(date(), "<no load>");
    WriteBytes(path, document("2026-12-18", "41"));
    EXPECT_EQ(date(), "2026-12-18");
    std::string other = folder / "other.xml";
    WriteBytes(other, document("2026-12-19", "41"));
    // Another file is loaded in between; going back to path must give its 18th and not the 19th of
    // the other.
    ASSERT_TRUE(xml.Load(other));
    EXPECT_EQ(date(), "2026-12-18");
}

// Every form of the bank's document, the project's own ones and, when they are checked out
// beside the repository, the bank's real ones.
TEST_F(XmlDocumentTest, BankDocumentsHaveTheRatesWhereTheReaderLooks)
{
    std::vector<std::string> paths;
    for (const char* name : {"bank-2009-bom-crlf-sender.xml", "bank-2010-header-date-differs.xml",
                             "bank-2014-publisher.xml", "bank-2024-crlf-more-multipliers.xml", "bank-2025-minified.xml",
                             "bank-2026-https-namespace.xml", "bank-10days.xml"})
        paths.push_back(test::FixturePath(name));
    for (const char* name :
         {"daily_2009-05-22_bom_sender.xml", "daily_2014-01-06_publisher.xml", "daily_2024-09-23_38rates_crlf.xml",
          "daily_2025-12-31_minified_last-BGN.xml", "daily_2026-07-31_https-namespace.xml"}) {
        // These files are optional: without a path the name is left out, and the test goes on with
        // the fixtures above.
        if (std::optional<std::string> path = test::BankFixturePath(name))
            paths.push_back(*path);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(xml.Load(path));
        // All forms must have the rates at the same child positions, whatever their line ends,
        // namespace or header, since lookups go by position.
        XmlNode cube = xml.Child(xml.Child(xml.TopNode("DataSet"), 1), 2);
        ASSERT_NE(cube, nullptr);
        // A missing date becomes "" and fails here without stopping the checks of the rates.
        EXPECT_EQ(xml.Attribute(cube, "date").value_or("").substr(0, 2), "20");
        std::size_t count = xml.ChildCount(cube);
        EXPECT_GE(count, 3u);
        for (std::size_t i = 0; i < count; ++i) {
            XmlNode rate = xml.Child(cube, i);
            // Walking all children also shows that no comment or stray text stands among the
            // rates: it would have no currency, and "" is not 3 long.
            EXPECT_EQ(xml.Attribute(rate, "currency").value_or("").size(), 3u);
            EXPECT_TRUE(xml.SingleText(rate).has_value());
        }
    }
}

}  // namespace
}  // namespace pelivar
