#pragma once
#include "engine/Platform.h"

namespace pelivar {

// Windows profile-string rules over a plain file; every write replaces the file atomically.
// Files are read line by line, so a huge or binary file costs time but little memory.
class PosixProfileFile : public ProfileFile {
public:
    std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& def) const override;
    bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) override;
};

}  // namespace pelivar
