// The bank's real documents, as it has published them over the years.

#include "EngineFixture.h"

namespace pelivar {
namespace {

TEST(BankDocuments, EveryKnownFormReadsTheSame)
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
