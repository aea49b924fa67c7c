// The forms in which the bank has published its documents over the years.

#include "EngineFixture.h"

namespace pelivar {
namespace {

// Each form the bank has used, in small documents of the project's own.
TEST(BankDocuments, EveryFormReadsTheSame)
{
    struct Case {
        const char* file;
        const char* date;
        const char* lines;
    };
    const Case cases[] = {
        // Byte-order mark, CRLF and tabs, the old Sender header, no final newline.
        {"bank-2009-bom-crlf-sender.xml", "2009-03-02", "   1 EUR= 4.2801\r\n100 HUF= 1.4012\r\n   1 USD= 3.3402\r\n"},
        // The header's date is not the rates' date: the rates node's counts.
        {"bank-2010-header-date-differs.xml", "2010-06-09",
         "   1 EUR= 4.2205\r\n100 HUF= 1.5203\r\n   1 USD= 3.5011\r\n"},
        {"bank-2014-publisher.xml", "2014-02-03", "   1 EUR= 4.5012\r\n100 HUF= 1.4567\r\n   1 USD= 3.3120\r\n"},
        {"bank-2024-crlf-more-multipliers.xml", "2024-10-07",
         "   1 EUR= 4.9702\r\n100 HUF= 1.2517\r\n   1 USD= 4.5290\r\n"},
        {"bank-2025-minified.xml", "2025-01-15", "   1 EUR= 4.9771\r\n100 HUF= 1.2077\r\n   1 USD= 4.8461\r\n"},
        {"bank-2026-https-namespace.xml", "2026-08-04",
         "   1 EUR= 5.1883\r\n100 HUF= 1.3311\r\n   1 USD= 4.5127\r\n"},
        // The ten-day document: the newest day comes first and is the one read.
        {"bank-10days.xml", "2026-05-06", "   1 EUR= 5.0811\r\n100 HUF= 1.3402\r\n   1 USD= 4.4990\r\n"},
    };
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    engine.Currencies = "EUR,USD,HUF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = test::FixturePath(c.file);
        engine.RatesFile = path;
        EXPECT_EQ(engine.RatesCaption(),
                  std::string("Exchange rates (RON):\r\n") + c.lines + "\r\nDate: " + c.date + "\r\n");
        std::string date;
        EXPECT_EQ(engine.ReadDocumentDate(path, date), RatesEngine::DateLookup::Found);
        EXPECT_EQ(date, c.date);
    }
    // The multiplier 100 of the other currencies, and the first entry of the document.
    engine.Currencies = "JPY,KRW,IDR,ISK,AUD,XAU";
    engine.RatesFile = test::FixturePath("bank-2009-bom-crlf-sender.xml");
    EXPECT_EQ(engine.RatesCaption(), "Exchange rates (RON):\r\n   1 AUD= 2.6180\r\n100 JPY= 3.4120\r\n"
                                     "100 KRW= 0.2210\r\n   1 XAU= 85.6130\r\n\r\nDate: 2009-03-02\r\n");
    engine.RatesFile = test::FixturePath("bank-2024-crlf-more-multipliers.xml");
    EXPECT_EQ(engine.RatesCaption(),
              "Exchange rates (RON):\r\n100 IDR= 0.0290\r\n100 ISK= 3.2770\r\n\r\nDate: 2024-10-07\r\n");
}

// The bank's real documents, when they are checked out beside the project.
TEST(BankDocuments, PublishedDocumentsReadTheSame)
{
    struct Case {
        const char* file;
        const char* date;
        const char* lines;
    };
    const Case cases[] = {
        {"daily_2009-05-22_bom_sender.xml", "2009-05-22", "   1 EUR= 4.1762\r\n100 HUF= 1.5001\r\n   1 USD= 2.9938\r\n"},
        {"daily_2010-11-11_header-date-mismatch.xml", "2010-11-11",
         "   1 EUR= 4.2839\r\n100 HUF= 1.5488\r\n   1 USD= 3.1166\r\n"},
        {"daily_2014-01-06_publisher.xml", "2014-01-06", "   1 EUR= 4.4947\r\n100 HUF= 1.5012\r\n   1 USD= 3.3009\r\n"},
        {"daily_2024-09-23_38rates_crlf.xml", "2024-09-23",
         "   1 EUR= 4.9741\r\n100 HUF= 1.2608\r\n   1 USD= 4.4783\r\n"},
        {"daily_2025-12-31_minified_last-BGN.xml", "2025-12-31",
         "   1 EUR= 5.0985\r\n100 HUF= 1.3250\r\n   1 USD= 4.3417\r\n"},
        {"daily_2026-07-31_https-namespace.xml", "2026-07-31",
         "   1 EUR= 5.2473\r\n100 HUF= 1.4420\r\n   1 USD= 4.5595\r\n"},
        // The ten-day document: the newest day comes first and is the one read.
        {"10days_2026-04-08.xml", "2026-04-08", "   1 EUR= 5.0949\r\n100 HUF= 1.3440\r\n   1 USD= 4.3602\r\n"},
    };
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    engine.Currencies = "EUR,USD,HUF";
    int found = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<std::string> path = test::BankFixturePath(c.file);
        if (!path)
            continue;
        ++found;
        engine.RatesFile = *path;
        EXPECT_EQ(engine.RatesCaption(),
                  std::string("Exchange rates (RON):\r\n") + c.lines + "\r\nDate: " + c.date + "\r\n");
        std::string date;
        EXPECT_EQ(engine.ReadDocumentDate(*path, date), RatesEngine::DateLookup::Found);
        EXPECT_EQ(date, c.date);
    }
    if (found == 0)
        GTEST_SKIP() << "the bank's documents are not checked out beside the project";
}

}  // namespace
}  // namespace pelivar
