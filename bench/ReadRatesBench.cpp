// What a click on the tray icon costs: reading the stored document into the pop-up caption,
// for the bank's daily document and for a 20,000-entry one, next to the bare document load.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"

namespace pelivar {
namespace {

// The bank's layout: CR LF, tab-indented, 38 entries (as on 2024-09-23), a few with multiplier 100.
std::string DailyLikeDocument()
{
    const char* codes[] = {"AED", "AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EGP", "EUR", "GBP", "HUF",
                           "IDR", "ILS", "INR", "ISK", "JPY", "KRW", "MDL", "MXN", "MYR", "NOK", "NZD", "PHP", "PLN",
                           "RSD", "RUB", "SEK", "SGD", "THB", "TRY", "UAH", "USD", "XAU", "XDR", "ZAR", "HKD"};
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<DataSet xmlns=\"http://www.bnr.ro/xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.bnr.ro/xsd nbrfxrates.xsd\">\r\n"
        "\t<Header>\r\n\t\t<Publisher>National Bank of Romania</Publisher>\r\n"
        "\t\t<PublishingDate>2024-09-23</PublishingDate>\r\n\t\t<MessageType>DR</MessageType>\r\n"
        "\t</Header>\r\n\t<Body>\r\n\t\t<Subject>Reference rates</Subject>\r\n"
        "\t\t<OrigCurrency>RON</OrigCurrency>\r\n\t\t<Cube date=\"2024-09-23\">\r\n";
    for (const char* code : codes) {
        // Made a std::string because == between the char pointers would compare addresses. Five
        // codes get the multiplier attribute; all 38 share one value, since only the reading is
        // timed.
        std::string c = code;
        bool hundred = c == "HUF" || c == "IDR" || c == "ISK" || c == "JPY" || c == "KRW";
        doc += std::string("\t\t\t<Rate currency=\"") + code + "\"" + (hundred ? " multiplier=\"100\"" : "") +
               ">4.9741</Rate>\r\n";
    }
    return doc + "\t\t</Cube>\r\n\t</Body>\r\n</DataSet>";
}

// 20,000 entries; the shown currencies come last, so every entry is looked at.
std::string LargeDocument()
{
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataSet xmlns=\"http://www.bnr.ro/xsd\">\n"
        "  <Header><Publisher>National Bank of Romania</Publisher></Header>\n"
        "  <Body>\n    <Subject>Reference rates</Subject>\n    <OrigCurrency>RON</OrigCurrency>\n"
        "    <Cube date=\"2026-12-15\">\n";
    // The filler codes run from Q0 to Q19996 and match none of the currencies asked for; the three
    // entries after the loop make it 19,997 + 3 = 20,000.
    for (int i = 0; i < 19997; ++i)
        doc += "      <Rate currency=\"Q" + std::to_string(i) + "\">1.2345</Rate>\n";
    doc +=
        "      <Rate currency=\"EUR\">4.9741</Rate>\n      <Rate currency=\"HUF\" multiplier=\"100\">1.2607</Rate>\n"
        "      <Rate currency=\"USD\">4.4524</Rate>\n";
    return doc + "    </Cube>\n  </Body>\n</DataSet>\n";
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, before a benchmark
    // opens the file. Binary mode keeps the CR LF line ends as built.
    std::ofstream(path, std::ios::binary) << bytes;
}

void ReadRatesBench(benchmark::State& state, std::string file)
{
    // Built before the loop, so that setting up the platform and the engine stays out of the
    // measured time.
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    RatesEngine::Rates rates;
    for (auto _ : state) {
        rates = engine.ReadRates(file, "EUR,USD,HUF");
        benchmark::DoNotOptimize(rates.text);
    }
    // The last result is checked after the loop, outside the timing: a document that gave no rates
    // is reported as an error, or its quick time would pass for a result.
    if (rates.text == NoDataText)
        state.SkipWithError("the document did not read");
}

void CaptionBench(benchmark::State& state, std::string file)
{
    Platform platform = MakePlatform();
    RatesEngine engine(platform);
    // RatesCaption takes no arguments, so the file and the currencies are set on the engine first,
    // the same three as in ReadRatesBench to keep the times comparable.
    engine.RatesFile = file;
    engine.Currencies = "EUR,USD,HUF";
    std::string caption;
    for (auto _ : state) {
        caption = engine.RatesCaption();
        benchmark::DoNotOptimize(caption);
    }
    if (caption.find(NoDataText) != std::string::npos)
        state.SkipWithError("the document did not read");
}

void LoadBench(benchmark::State& state, std::string file)
{
    Platform platform = MakePlatform();
    for (auto _ : state) {
        // Close is timed along with Load and pairs with it, so that each round starts with no
        // document open. No entry is looked at here.
        bool loaded = platform.xml->Load(file);
        benchmark::DoNotOptimize(loaded);
        platform.xml->Close();
    }
}

}  // namespace
}  // namespace pelivar

int main(int argc, char** argv)
{
    using namespace pelivar;
    // mkdtemp writes the real name over the six X's, so this must be a writable array, not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/pelivar-bench-XXXXXX";
    if (!mkdtemp(folderTemplate))
        return 1;
    const std::string folder = folderTemplate;
    std::string daily = PELIVAR_DAILY_DOCUMENT;
    if (access(daily.c_str(), R_OK) != 0) {
        daily = folder + "/daily.xml";
        WriteFile(daily, DailyLikeDocument());
    }
    const std::string large = folder + "/large.xml";
    WriteFile(large, LargeDocument());

    // Two documents times three functions give six benchmarks, named like ReadRates/daily and
    // XmlLoad/20000. They must be registered before RunSpecifiedBenchmarks is called.
    for (const auto& [name, file] : {std::pair{std::string("daily"), daily}, std::pair{std::string("20000"), large}}) {
        benchmark::RegisterBenchmark(("ReadRates/" + name).c_str(), ReadRatesBench, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("RatesCaption/" + name).c_str(), CaptionBench, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("XmlLoad/" + name).c_str(), LoadBench, file)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The files go before the folder, since rmdir removes only an empty one. Without a generated
    // daily.xml the second remove finds nothing and does no harm.
    std::remove(large.c_str());
    std::remove((folder + "/daily.xml").c_str());
    rmdir(folder.c_str());
    return 0;
}
