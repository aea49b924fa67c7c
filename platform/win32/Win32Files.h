#pragma once
#include <string>

#include "engine/Platform.h"

namespace pelivar {

// Replacement files as new files beside the target, swapped in with MoveFileExW. A failed call
// leaves errno set as the C library's file calls would (ENAMETOOLONG for a path past MAX_PATH).
class Win32Files : public Files {
public:
    std::unique_ptr<ReplacementFile> StartReplacing(const std::string& target) override;
    std::optional<double> ModifiedUtc(const std::string& path) const override;
};

// Whether path opens as something other than a file on a disk (a pipe, a device such as NUL or
// COM1), whose reads could wait for a writer; false for a disk file and for a path that does
// not open at all.
bool IsNonDiskFile(const std::string& path);

}  // namespace pelivar
