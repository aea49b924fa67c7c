#pragma once
#include "engine/Platform.h"

namespace pelivar {

// The roaming application-data folder (FOLDERID_RoamingAppData) and the running module's file name.
class Win32Folders : public Folders {
public:
    std::string AppDataFolder() const override;
    std::string AppDataProblem() const override;
    std::string ExecutableName() const override;
    bool CreateFolder(const std::string& path) const override;
    char PathSeparator() const override { return '\\'; }
};

}  // namespace pelivar
