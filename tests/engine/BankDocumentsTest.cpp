// The forms in which the bank has published its documents over the years.

#include <algorithm>

#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "tests/engine/EngineFixture.h"

namespace pelivar {
namespace {

// Each form the bank has used, in small documents of the project's own, and the bank's real
// documents when they are checked out beside the project.
TEST(BankDocuments, EveryFormReadsTheSame)
{
    struct Case {
        const char* file;
        bool own;  // in tests/fixtures; else among the bank's documents, read only when present
        const char* date;
        const char* lines;
    };
    const Case cases[] = {
        // Byte-order mark, CRLF and tabs, the old Sender header, no final newline.
        {"bank-2009-bom-crlf-sender.xml", true, "2009-03-02",
         "   1 EUR= 4.2801\r\n100 HUF= 1.4012\r\n   1 USD= 3.3402\r\n"},
        // The header's date is not the rates' date: the rates node's counts.
        {"bank-2010-header-date-differs.xml", true, "2010-06-09",
         "   1 EUR= 4.2205\r\n100 HUF= 1.5203\r\n   1 USD= 3.5011\r\n"},
        {"bank-2014-publisher.xml", true, "2014-02-03", "   1 EUR= 4.5012\r\n100 HUF= 1.4567\r\n   1 USD= 3.3120\r\n"},
        {"bank-2024-crlf-more-multipliers.xml", true, "2024-10-07",
         "   1 EUR= 4.9702\r\n100 HUF= 1.2517\r\n   1 USD= 4.5290\r\n"},
        {"bank-2025-minified.xml", true, "2025-01-15", "   1 EUR= 4.9771\r\n100 HUF= 1.2077\r\n   1 USD= 4.8461\r\n"},
        {"bank-2026-https-namespace.xml", true, "2026-08-04",
         "   1 EUR= 5.1883\r\n100 HUF= 1.3311\r\n   1 USD= 4.5127\r\n"},
        // The ten-day document: the newest day comes first and is the one read.
        {"bank-10days.xml", true, "2026-05-06", "   1 EUR= 5.0811\r\n100 HUF= 1.3402\r\n   1 USD= 4.4990\r\n"},
        {"daily_2009-05-22_bom_sender.xml", false, "2009-05-22",
         "   1 EUR= 4.1762\r\n100 HUF= 1.5001\r\n   1 USD= 2.9938\r\n"},
        {"daily_2010-11-11_header-date-mismatch.xml", false, "2010-11-11",
         "   1 EUR= 4.2839\r\n100 HUF= 1.5488\r\n   1 USD= 3.1166\r\n"},
        {"daily_2014-01-06_publisher.xml", false, "2014-01-06",
         "   1 EUR= 4.4947\r\n100 HUF= 1.5012\r\n   1 USD= 3.3009\r\n"},
        {"daily_2024-09-23_38rates_crlf.xml", false, "2024-09-23",
         "   1 EUR= 4.9741\r\n100 HUF= 1.2608\r\n   1 USD= 4.4783\r\n"},
        {"daily_2025-12-31_minified_last-BGN.xml", false, "2025-12-31",
         "   1 EUR= 5.0985\r\n100 HUF= 1.3250\r\n   1 USD= 4.3417\r\n"},
        {"daily_2026-07-31_https-namespace.xml", false, "2026-07-31",
         "   1 EUR= 5.2473\r\n100 HUF= 1.4420\r\n   1 USD= 4.5595\r\n"},
        {"10days_2026-04-08.xml", false, "2026-04-08", "   1 EUR= 5.0949\r\n100 HUF= 1.3440\r\n   1 USD= 4.3602\r\n"},
    };
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    engine.Currencies = "EUR,USD,HUF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<std::string> path = c.own ? test::FixturePath(c.file) : test::BankFixturePath(c.file);
        if (!path)
            continue;
        engine.RatesFile = *path;
        EXPECT_EQ(engine.RatesCaption(),
                  std::string("Exchange rates (RON):\r\n") + c.lines + "\r\nDate: " + c.date + "\r\n");
        // In Romanian the same rates with a decimal comma and the date day.month.year.
        {
            UseLanguage(Language::Romanian);
            const ScopeExit english([] { UseLanguage(Language::English); });
            std::string lines = c.lines;
            std::replace(lines.begin(), lines.end(), '.', ',');
            const std::string date(c.date);
            EXPECT_EQ(engine.RatesCaption(), "Cursuri de referin\xc8\x9b\xc4\x83 (RON):\r\n" + lines +
                                                 "\r\nData: " + date.substr(8, 2) + "." + date.substr(5, 2) + "." +
                                                 date.substr(0, 4) + "\r\n");
        }
        std::string date;
        EXPECT_EQ(engine.ReadDocumentDate(*path, date), RatesEngine::DateLookup::Found);
        EXPECT_EQ(date, c.date);
    }
}

// The multiplier 100 of the other currencies, and the first entry of a document.
TEST(BankDocuments, EveryMultiplierAndTheFirstEntry)
{
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    engine.Currencies = "JPY,KRW,IDR,ISK,AUD,XAU";
    engine.RatesFile = test::FixturePath("bank-2009-bom-crlf-sender.xml");
    EXPECT_EQ(engine.RatesCaption(),
              "Exchange rates (RON):\r\n   1 AUD= 2.6180\r\n100 JPY= 3.4120\r\n"
              "100 KRW= 0.2210\r\n   1 XAU= 85.6130\r\n\r\nDate: 2009-03-02\r\n");
    engine.RatesFile = test::FixturePath("bank-2024-crlf-more-multipliers.xml");
    EXPECT_EQ(engine.RatesCaption(),
              "Exchange rates (RON):\r\n100 IDR= 0.0290\r\n100 ISK= 3.2770\r\n\r\nDate: 2024-10-07\r\n");
}

}  // namespace
}  // namespace pelivar
