// Reading a yearly document as the history does, through this machine's XML back end: a
// generated document of N fixing days (three rates each, newest first) is written to a
// temporary file and read whole, five times; prints the median in milliseconds.
// Usage: pelivar_bench_yearly [DAYS] (default 20000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/HistoryDocument.h"
#include "engine/Platform.h"

namespace {

std::string YearlyDocument(int days)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataSet xmlns=\"http://www.bnr.ro/xsd\">\n"
        "  <Header><Publisher>National Bank of Romania</Publisher></Header>\n  <Body>\n";
    const double first = pelivar::EncodeDate(2026, 12, 15);
    char line[256];
    for (int i = 0; i < days; ++i) {
        const pelivar::CalendarDate date = pelivar::DecodeDate(first - i);
        std::snprintf(line, sizeof line,
                      "    <Cube date=\"%04d-%02d-%02d\">\n      <Rate currency=\"EUR\">4.%04d</Rate>\n"
                      "      <Rate currency=\"USD\">4.%04d</Rate>\n"
                      "      <Rate currency=\"HUF\" multiplier=\"100\">1.%04d</Rate>\n    </Cube>\n",
                      date.year, date.month, date.day, i % 10000, (i * 7) % 10000, (i * 3) % 10000);
        text += line;
    }
    return text + "  </Body>\n</DataSet>\n";
}

// Every rate of every day, as the history reads a Cube.
std::size_t ReadAll(pelivar::XmlDocument& xml, const std::string& file)
{
    std::size_t rates = 0;
    pelivar::ForEachFixing(xml, file, [&](long, pelivar::XmlNode cube) {
        const std::size_t count = xml.ChildCount(cube);
        for (std::size_t i = 0; i < count; ++i) {
            const pelivar::XmlNode entry = xml.Child(cube, i);
            if (xml.Attribute(entry, "currency") && xml.SingleText(entry))
                ++rates;
            xml.Attribute(entry, "multiplier");
        }
    });
    return rates;
}

}  // namespace

int main(int argc, char** argv)
{
    const int days = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string file = (std::filesystem::temp_directory_path() / "pelivar-yearly-bench.xml").string();
    std::ofstream(file, std::ios::binary) << YearlyDocument(days);
    pelivar::Platform platform = pelivar::MakePlatform();
    std::vector<double> times;
    std::size_t rates = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        rates = ReadAll(*platform.xml, file);
        platform.xml->Close();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The parse alone, for the share of the walk.
    std::vector<double> loads;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        platform.xml->Load(file);
        platform.xml->Close();
        loads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(file);
    std::sort(times.begin(), times.end());
    std::sort(loads.begin(), loads.end());
    std::printf("%d fixing days, %zu rates read: median %.1f ms (fastest %.1f ms), of which parsing %.1f ms\n", days,
                rates, times[2], times[0], loads[2]);
    return rates == static_cast<std::size_t>(days) * 3 ? 0 : 1;
}
