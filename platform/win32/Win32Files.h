#pragma once
#include "engine/Platform.h"

namespace pelivar {

// Replacement files as new files beside the target, swapped in with MoveFileExA.
class Win32Files : public Files {
public:
    std::unique_ptr<ReplacementFile> StartReplacing(const std::string& target) override;
    std::optional<double> ModifiedUtc(const std::string& path) const override;
};

}  // namespace pelivar
