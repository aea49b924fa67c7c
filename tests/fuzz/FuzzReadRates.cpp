// Any bytes stored as the rates document: reading them never crashes, and the caption keeps its shape.

#include <cstdint>
#include <cstdlib>

#include "engine/Engine.h"
#include "tests/fuzz/FuzzScratch.h"

using namespace pelivar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Platform platform = MakePlatform();
    static RatesEngine engine(platform);
    static const std::string file = fuzz::ScratchFolder() + "/exrate.xml";

    fuzz::WriteFile(file, data, size);
    engine.RatesFile = file;
    engine.Currencies = "EUR,USD,HUF,";
    const std::string caption = engine.RatesCaption();
    if (caption.rfind("Exchange rates (RON):\r\n", 0) != 0 || caption.find("\r\nDate: ") == std::string::npos)
        std::abort();

    const RatesEngine::Rates rates = engine.ReadRates(file, "EUR");
    // Without a readable document there is neither a date nor a rate.
    if (rates.text == NoDataText && !rates.date.empty())
        std::abort();
    std::string documentDate;
    const RatesEngine::DateLookup lookup = engine.ReadDocumentDate(file, documentDate);
    if (rates.text != NoDataText && (lookup != RatesEngine::DateLookup::Found || documentDate != rates.date))
        std::abort();
    return 0;
}
