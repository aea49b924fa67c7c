// Fetches one address into a throw-away folder a number of times through the engine's
// DownloadFile and prints the time of each fetch and how far the process's peak resident
// size grew while the bodies streamed to disk.
//
//   pelivar_bench_fetch <url> <count> <folder>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/Engine.h"

namespace {

// Peak resident set size so far, in KiB (VmHWM of /proc/self/status).
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long FileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

// Times count runs of fetch, stopping at the first failure; prints each and returns them sorted.
template <typename Fetch>
std::vector<double> Measure(const char* label, int count, Fetch fetch)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = fetch();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (!ok) {
            std::fprintf(stderr, "%s %d failed\n", label, i + 1);
            std::exit(1);
        }
        times.push_back(took.count());
        std::printf("%s %d: %.2f ms\n", label, i + 1, took.count());
    }
    std::sort(times.begin(), times.end());
    return times;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <url> <count> <folder>\n", argv[0]);
        return 2;
    }
    const std::string url = argv[1];
    const int count = std::max(1, std::atoi(argv[2]));
    const std::string target = std::string(argv[3]) + "/exrate.xml";

    pelivar::Platform platform = pelivar::MakePlatform();
    pelivar::RatesEngine engine(platform);
    const std::string agent = platform.folders->ExecutableName();
    const long start = PeakResidentKiB();
    // The first fetch loads libcurl and the libraries beneath it; one refused at its first piece
    // does that here, so the growth measured below is the transfer's own.
    platform.http->Get(url, agent, [](const char*, std::size_t) { return false; });
    const long idle = PeakResidentKiB();

    // The transfer alone, as DownloadFile streams it: pieces straight into the replacement file.
    const std::vector<double> stream = Measure("stream", count, [&] {
        auto file = platform.files->StartReplacing(target);
        const pelivar::HttpAnswer answer =
            platform.http->Get(url, agent, [&](const char* data, std::size_t size) { return file->Write(data, size); });
        return file && answer.complete && file->Finish();
    });
    const long afterStream = PeakResidentKiB();

    // The whole DownloadFile: transfer, then the check that the body is a usable rates document
    // (which parses it), then the swap.
    const std::vector<double> download = Measure("fetch", count, [&] { return engine.DownloadFile(url, target).Ok(); });
    const long afterDownload = PeakResidentKiB();

    std::printf("body: %ld bytes\n", FileSize(target));
    std::printf("median stream: %.2f ms\n", stream[stream.size() / 2]);
    std::printf("median fetch: %.2f ms\n", download[download.size() / 2]);
    std::printf("peak RSS before any fetch: %ld KiB\n", start);
    std::printf("peak RSS growth from loading the HTTP library: %ld KiB\n", idle - start);
    std::printf("peak RSS idle: %ld KiB\n", idle);
    std::printf("peak RSS growth while streaming: %ld KiB\n", afterStream - idle);
    std::printf("peak RSS growth with DownloadFile's document check: %ld KiB\n", afterDownload - idle);
    return 0;
}
