// Hostile rates documents, fetched from the (loopback) bank and then read the ways the program
// reads them: the refresh check's date, the pop-up caption, pelivar-rates' text. Entities that
// name a local file or a web address are never followed, an entity bomb expands to nothing, and
// markup in a rate is shown as the characters it is.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix/CurlHttpClient.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

namespace pelivar::test {
namespace {

// The documents name the file holding this text but never contain it, so finding it in any output
// proves that the file was read.
const std::string Secret = "TOP-SECRET-4242";

// Puts a DOCTYPE where XML wants it, after the declaration and before the root element. The cut
// goes by length alone, so RatesDocument must begin with exactly the declaration repeated here. An
// empty doctype adds just a blank line.
std::string Document(const std::string& doctype, const std::string& entries)
{
    std::string document = RatesDocument(LocalDate(0), entries);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    return declaration + doctype + "\n" + document.substr(declaration.size());
}

// Runs an engine against two loopback servers: bank serves the documents, bait only counts
// requests. Member order matters: the folder paths and XDG_CONFIG_HOME are built from home, so
// home comes before them.
class HostileDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bank.Running() || !bait.Running())
            GTEST_SKIP() << "the loopback server (python3) is not available";
        std::filesystem::create_directories(programFolder);
        // There is no "path=" line, so the rates are stored beside the settings, in the file the
        // test reads and overwrites.
        WriteBytes(programFolder + "/exval.ini", "[options]\ncurrency=EUR,USD\nrefreshtime=0:00:00\n");
        WriteBytes(home / "secret.txt", Secret);
        InstallFakeClock(platform, LocalToday() + EncodeTime(12, 0, 0));
        engine = std::make_unique<RatesEngine>(platform);
        engine->LoadSettings(engine->SettingsPath());
        // Set after the settings are loaded and before any fetch, so that downloads go to the
        // loopback bank.
        engine->Url = bank.Url("/nbrfxrates.xml");
    }

    NoProxy noProxy;
    TempFolder home;
    const std::string programFolder = home / "config/Pelivar";
    const std::string rates = programFolder + "/exrate.xml";
    ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    LoopbackServer bank;
    LoopbackServer bait;  // what the entities point at: it must never hear from the program
    Platform platform = MakePlatform();
    std::unique_ptr<RatesEngine> engine;
};

// Each document ends up on disk whether the fetch accepts it or not, then is read by the engine in
// this process and by pelivar-rates in its own. Both texts are searched for traces of an expanded
// entity.
TEST_F(HostileDocuments, EntitiesAreNeverFollowedAndMarkupIsShownAsText)
{
    struct Case {
        const char* name;
        std::string document;
        std::string shown;  // a line the caption must carry ("" when only safety is checked)
    };
    const std::string file = "file://" + home.Path() + "/secret.txt";
    const std::string web = bait.Url("/secret");
    // The cases differ in what would set off a request. The parameter entity is used inside the
    // DOCTYPE itself, so parsing alone could fetch it, with no rate mentioning it. The entity leak
    // is declared nowhere in its document, so only the DTD on bait could supply it. The last case
    // needs no entity declarations: escaped and CDATA markup must come out as literal characters,
    // &lt;b&gt; as <b>.
    const Case cases[] = {
        {"external entity naming a local file",
         Document("<!DOCTYPE DataSet [<!ENTITY xxe SYSTEM \"" + file + "\">]>",
                  "<Rate currency=\"EUR\">&xxe;</Rate><Rate currency=\"USD\">4.6123</Rate>"),
         ""},
        {"external entity naming a web address",
         Document("<!DOCTYPE DataSet [<!ENTITY xxe SYSTEM \"" + web + "\">]>",
                  "<Rate currency=\"EUR\">&xxe;</Rate><Rate currency=\"USD\">4.6123</Rate>"),
         ""},
        {"external DTD on a web server",
         Document("<!DOCTYPE DataSet SYSTEM \"" + bait.Url("/rates.dtd") + "\">",
                  "<Rate currency=\"EUR\">&leak;</Rate><Rate currency=\"USD\">4.6123</Rate>"),
         ""},
        {"parameter entity naming a web address",
         Document("<!DOCTYPE DataSet [<!ENTITY % remote SYSTEM \"" + web + "\"> %remote;]>",
                  "<Rate currency=\"EUR\">4.9771</Rate><Rate currency=\"USD\">4.6123</Rate>"),
         ""},
        {"entity in an attribute",
         Document("<!DOCTYPE DataSet [<!ENTITY xxe SYSTEM \"" + file + "\">]>",
                  "<Rate currency=\"EUR\" multiplier=\"&xxe;\">4.9771</Rate>"),
         ""},
        {"XInclude of a local file",
         Document("", "<Rate currency=\"EUR\"><xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + file +
                          "\" parse=\"text\"/></Rate>"),
         ""},
        {"entity bomb",
         Document(EntityBombDoctype("DataSet"),
                  std::string("<Rate currency=\"EUR\">") + EntityBombReference + "</Rate>"),
         ""},
        {"markup in a rate",
         Document("",
                  "<Rate currency=\"EUR\">&lt;b&gt;4.9771&lt;/b&gt;</Rate>"
                  "<Rate currency=\"USD\"><![CDATA[<img src=\"" +
                      web + "\">]]></Rate>"),
         "   1 EUR= <b>4.9771</b>\r\n   1 USD= <img src=\"" + web + "\">\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank.SetBody(c.document);
        // Fetched like any answer; whether it is kept or refused, the reading routes face it.
        if (engine->DownloadFile(engine->Url, rates))
            EXPECT_TRUE(ReadBytes(rates) == c.document);
        else
            WriteBytes(rates, c.document);

        engine->CheckRefresh();
        const std::string caption = engine->RatesCaption();
        // RunCompanion points the process at the same home, so it finds the same settings and
        // stored document. Exit code 0 is required even for a document the fetch refused.
        const ProgramRun companion = RunCompanion(home.Path(), {"--offline"});
        EXPECT_EQ(companion.exitCode, 0) << companion.err;

        for (const std::string& text : {caption, companion.out}) {
            EXPECT_EQ(text.find(Secret), std::string::npos) << text;
            EXPECT_EQ(text.find("haha"), std::string::npos) << text;
            // Two currencies need only a few short lines, so a text this long would mean that
            // something had been expanded into it.
            EXPECT_LT(text.size(), 1000u);
        }
        if (!c.shown.empty()) {
            EXPECT_NE(caption.find(c.shown), std::string::npos) << caption;
            std::string printed = c.shown;
            // The caption ends its lines with CR LF, the companion's text with LF alone. Each pass
            // erases one CR and keeps its LF, so "4.9771\r\n" becomes "4.9771\n", and the loop
            // ends when no pair is left.
            for (std::size_t at; (at = printed.find("\r\n")) != std::string::npos;)
                printed.erase(at, 1);
            EXPECT_NE(companion.out.find(printed), std::string::npos) << companion.out;
        }
        // The count is not reset between cases, so it covers both readers and every document so
        // far, including the image address in the last one.
        EXPECT_EQ(bait.RequestCount(), 0);
        // Holds for refused documents too: neither a temporary file nor anything else may stay
        // beside the two files.
        EXPECT_EQ(TempFolder::ListingOf(programFolder), "exrate.xml exval.ini");
    }
}

}  // namespace
}  // namespace pelivar::test
