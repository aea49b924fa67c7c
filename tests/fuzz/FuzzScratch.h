#pragma once
// A private scratch folder for one fuzzing process, removed at exit.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pelivar::fuzz {

inline const std::string& ScratchFolder()
{
    // Never destroyed: the exit handler that removes the folder still needs the name.
    static const std::string& folder = *[] {
        auto* pattern = new std::string((std::filesystem::temp_directory_path() / "pelivar-fuzz-XXXXXX").string());
        if (!mkdtemp(pattern->data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return pattern;
    }();
    return folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pelivar::fuzz
