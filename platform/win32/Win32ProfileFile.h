#pragma once
#include "engine/Platform.h"

namespace pelivar {

// The system's profile functions. A write goes to a copy of the file beside it, which then
// replaces the file in one move, so an interrupted write never leaves half a file behind.
class Win32ProfileFile : public ProfileFile {
public:
    std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& def) const override;
    bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) override;
};

}  // namespace pelivar
