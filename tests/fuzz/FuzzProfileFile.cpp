// Any bytes as the settings file, then one key written: the key reads back, and every other byte
// of the file survives (the write changes at most the one line of that key, or adds lines).

#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/FuzzScratch.h"
#include "engine/Platform.h"

using namespace pelivar;

namespace {

// Whether the bytes removed by the write form at most one line, the old line of the key.
bool OnlyTheKeysLineWent(const std::string& before, const std::string& after)
{
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string removed = before.substr(prefix, before.size() - prefix - suffix);
    const size_t newline = removed.find('\n');
    return newline == std::string::npos || newline == removed.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Platform platform = MakePlatform();
    static const std::string file = fuzz::ScratchFolder() + "/exval.ini";

    fuzz::WriteFile(file, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    // Reading never fails, whatever the file holds.
    platform.profile->ReadString(file, "options", "refreshtime", "13:30:02");
    if (!platform.profile->WriteString(file, "options", "currency", "EUR,USD"))
        std::abort();
    const std::string after = fuzz::ReadFile(file);
    if (platform.profile->ReadString(file, "options", "currency", "") != "EUR,USD")
        std::abort();
    if (!OnlyTheKeysLineWent(before, after))
        std::abort();
    return 0;
}
