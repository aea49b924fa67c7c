/*
 * Hashes a folder path, byte for byte, into a fixed-length lock name.
 */
#include "engine/InstanceLock.h"

#include <cstdint>

namespace pelivar {

std::string InstanceLockName(const std::string& programFolder)
{
    // FNV-1a: short, stable across builds and platforms.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : programFolder) {
        // Unsigned first: a negative char would sign-extend and flip the upper bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    const char* const digits = "0123456789abcdef";
    std::string name = "pelivar-";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += digits[(hash >> shift) & 0xf];
    return name;
}

}  // namespace pelivar
