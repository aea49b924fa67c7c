/*
 * Stores small rates documents in the fixture's home folder and compares the caption the engine
 * builds from them, character for character. CaptionOf carries the main table: it writes a
 * document, sets the wanted currencies and asks the engine for its caption. The table covers how
 * entries are picked and laid out and which documents count as having no data. The other tests
 * cover a file that is not there, the caller's currency list, XML entities and a document with
 * 20000 entries.
 */
#include "tests/engine/EngineFixture.h"

namespace pelivar {
namespace {

using test::RatesDocument;

// The date stays blank here too, so a date that was already read before the document turned out
// unusable must not show.
const std::string NoData = "Exchange rates (RON):\r\nNu sunt date disponibile\r\nDate: \r\n";

// Each rate line already ends in CR LF, so the extra one added here makes a blank line before the
// date. With no rate lines that blank line remains between heading and date.
std::string Caption(const std::string& lines, const std::string& date)
{
    return "Exchange rates (RON):\r\n" + lines + "\r\nDate: " + date + "\r\n";
}

// The order EUR, HUF, USD differs from the list EUR,USD,HUF used below, which shows that the
// document and not the list sets the order of the lines.
const std::string ThreeRates =
    "<Rate currency=\"EUR\">4.1234</Rate>\n"
    "<Rate currency=\"HUF\" multiplier=\"100\">1.5678</Rate>\n"
    "<Rate currency=\"USD\">2.9876</Rate>";

class RatesReader : public test::EngineFixture {
protected:
    // Each call overwrites the same file and sets both inputs anew, so the cases of a table can
    // share one engine without seeing each other's data.
    std::string CaptionOf(const std::string& document, const std::string& currencies)
    {
        engine->RatesFile = home / "exrate.xml";
        test::WriteBytes(engine->RatesFile, document);
        engine->Currencies = currencies;
        return engine->RatesCaption();
    }
};

TEST_F(RatesReader, BuildsTheCaption)
{
    struct Case {
        const char* name;
        std::string document;
        std::string currencies;
        // A missing, empty or zero multiplier is printed as 1 in four columns. Other values are
        // padded to three, so 7 gets two blanks, 10 gets one, and 1000 runs one column wider.
        std::string caption;
    };
    // A code is shown when it occurs anywhere in the list text, so EURO matches EUR. Found codes
    // leave the list and the scan ends once it is empty: with EUR,USD,HUF a bad entry behind the
    // three rates is not reached, while one that is reached voids the whole caption. The rates are
    // located by position, as the third child of the second child of DataSet, and that node must
    // have a date.
    const Case cases[] = {
        {"lines in document order", RatesDocument("2026-12-14", ThreeRates), "EUR,USD,HUF",
         Caption("   1 EUR= 4.1234\r\n100 HUF= 1.5678\r\n   1 USD= 2.9876\r\n", "2026-12-14")},
        {"no currencies: date only", RatesDocument("2026-12-14", ThreeRates), "", Caption("", "2026-12-14")},
        {"unknown code not shown", RatesDocument("2026-12-14", ThreeRates), "GBP,USD",
         Caption("   1 USD= 2.9876\r\n", "2026-12-14")},
        {"code listed twice shown once", RatesDocument("2026-12-14", ThreeRates), "EUR,EUR",
         Caption("   1 EUR= 4.1234\r\n", "2026-12-14")},
        {"matched as a substring", RatesDocument("2026-12-14", ThreeRates), "EURO",
         Caption("   1 EUR= 4.1234\r\n", "2026-12-14")},
        {"matched case-sensitively", RatesDocument("2026-12-14", ThreeRates), "eur,usd", Caption("", "2026-12-14")},
        {"multipliers",
         RatesDocument("2026-12-14",
                       "<Rate currency=\"AAA\" multiplier=\"\">1</Rate>"
                       "<Rate currency=\"BBB\" multiplier=\"0\">2</Rate>"
                       "<Rate currency=\"CCC\" multiplier=\"10\">3</Rate>"
                       "<Rate currency=\"DDD\" multiplier=\"1000\">4</Rate>"
                       "<Rate currency=\"EEE\" multiplier=\"7\">5</Rate>"),
         "AAA,BBB,CCC,DDD,EEE",
         Caption("   1 AAA= 1\r\n   1 BBB= 2\r\n 10 CCC= 3\r\n1000 DDD= 4\r\n  7 EEE= 5\r\n", "2026-12-14")},
        {"rate taken as text", RatesDocument("2026-12-14", "<Rate currency=\"EUR\">4,12 &amp; &lt;b&gt;</Rate>"), "EUR",
         Caption("   1 EUR= 4,12 & <b>\r\n", "2026-12-14")},
        {"empty rate", RatesDocument("2026-12-14", "<Rate currency=\"EUR\"/>"), "EUR", NoData},
        {"rate with start and end tag only", RatesDocument("2026-12-14", "<Rate currency=\"EUR\"></Rate>"), "EUR",
         NoData},
        {"empty rate not listed", RatesDocument("2026-12-14", ThreeRates + "<Rate currency=\"GBP\"/>"), "EUR",
         Caption("   1 EUR= 4.1234\r\n", "2026-12-14")},
        {"entry without currency before the listed ones", RatesDocument("2026-12-14", "<Rate>1</Rate>" + ThreeRates),
         "EUR", NoData},
        {"entry without currency after all were found", RatesDocument("2026-12-14", ThreeRates + "<Rate>1</Rate>"),
         "EUR,USD,HUF", Caption("   1 EUR= 4.1234\r\n100 HUF= 1.5678\r\n   1 USD= 2.9876\r\n", "2026-12-14")},
        // A blank left in the list keeps the scan going to the end of the document.
        {"blank in the list scans on", RatesDocument("2026-12-14", ThreeRates + "<Rate>1</Rate>"), "EUR, USD", NoData},
        {"entry with an element inside", RatesDocument("2026-12-14", "<Rate currency=\"EUR\"><b>4</b></Rate>"), "EUR",
         NoData},
        {"rates node without date",
         "<DataSet><Header/><Body><Subject/><OrigCurrency/><Cube>" + ThreeRates + "</Cube></Body></DataSet>", "EUR",
         NoData},
        {"one child under DataSet", "<DataSet><Body><a/><b/><Cube date=\"2026-12-14\"/></Body></DataSet>", "EUR",
         NoData},
        {"two children under the body", "<DataSet><Header/><Body><a/><Cube date=\"2026-12-14\"/></Body></DataSet>",
         "EUR", NoData},
        {"names of the path not looked at",
         "<DataSet><X/><Y><p/><q/><Z date=\"2026-12-14\"><R currency=\"EUR\">4.5</R></Z></Y></DataSet>", "EUR",
         Caption("   1 EUR= 4.5\r\n", "2026-12-14")},
        {"no DataSet", "<Other><Header/><Body><a/><b/><Cube date=\"2026-12-14\"/></Body></Other>", "EUR", NoData},
        {"empty file", "", "EUR", NoData},
        {"not XML", "EUR 4.1234", "EUR", NoData},
        {"HTML page", "<html><head><title>Object moved</title></head><body><h1>Object moved</h1></body></html>", "EUR",
         NoData},
        {"truncated", RatesDocument("2026-12-14", ThreeRates).substr(0, 300), "EUR", NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptionOf(c.document, c.currencies), c.caption);
    }
}

// A path to a file that does not exist and an empty path both have to end in the text, not in an
// exception.
TEST_F(RatesReader, MissingDocumentGivesTheNoDataText)
{
    engine->RatesFile = home / "missing/exrate.xml";
    EXPECT_EQ(engine->RatesCaption(), NoData);
    engine->RatesFile = "";
    EXPECT_EQ(engine->RatesCaption(), NoData);
}

TEST_F(RatesReader, ReadRatesConsumesOnlyItsOwnCopyOfTheList)
{
    engine->RatesFile = home / "exrate.xml";
    test::WriteBytes(engine->RatesFile, RatesDocument("2026-12-14", ThreeRates));
    engine->Currencies = "USD";
    // Found codes are taken out of the list during the read. Were that done on the engine's own
    // Currencies, the next caption would lack USD and a later save would write the shortened list.
    const RatesEngine::Rates rates = engine->ReadRates(engine->RatesFile, engine->Currencies);
    EXPECT_EQ(rates.date, "2026-12-14");
    EXPECT_EQ(rates.text, "   1 USD= 2.9876\r\n");
    EXPECT_EQ(engine->Currencies, "USD");
}

TEST_F(RatesReader, NeverExpandsEntitiesOrReadsOtherFiles)
{
    const std::string secret = home / "secret.txt";
    test::WriteBytes(secret, "TOP-SECRET-MARKER");
    // Apart from the entity, the document has the shape the reader accepts, so the entity alone
    // decides the outcome.
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE DataSet [<!ENTITY xxe SYSTEM \"file://" + secret +
                                 "\">]>\n<DataSet><Header/><Body><a/><b/><Cube date=\"2026-12-14\">"
                                 "<Rate currency=\"EUR\">&xxe;</Rate></Cube></Body></DataSet>";
    const std::string bomb = "<?xml version=\"1.0\"?>\n" + test::EntityBombDoctype("DataSet") +
                             "\n<DataSet><Header/><Body><a/><b/><Cube date=\"2026-12-14\"><Rate currency=\"EUR\">" +
                             test::EntityBombReference + "</Rate></Cube></Body></DataSet>";
    for (const std::string& document : {external, bomb}) {
        const std::string caption = CaptionOf(document, "EUR");
        EXPECT_EQ(caption.find("TOP-SECRET-MARKER"), std::string::npos);
        // The no-data caption has 57 characters and one with a single rate is about as short, so
        // the limit leaves room for either but not for an entity expanded many times over.
        EXPECT_LT(caption.size(), 1000u);
    }
}

TEST_F(RatesReader, ReadsADocumentOf20000Entries)
{
    // Codes of one length, so that none is a substring of another listed one.
    std::string entries;
    for (int i = 0; i < 20000; ++i) {
        // Adding 100000 and dropping the first digit pads the number to five digits: 7 becomes
        // 100007 and then 00007.
        const std::string number = std::to_string(100000 + i).substr(1);
        entries += "<Rate currency=\"Q" + number + "\">" + number + ".5</Rate>\n";
    }
    // Q19999 is the last entry, so the scan has to pass through the whole document. It is listed
    // first but printed second, in document order.
    EXPECT_EQ(CaptionOf(RatesDocument("2026-12-14", entries), "Q19999,Q00007"),
              Caption("   1 Q00007= 00007.5\r\n   1 Q19999= 19999.5\r\n", "2026-12-14"));
}

}  // namespace
}  // namespace pelivar
