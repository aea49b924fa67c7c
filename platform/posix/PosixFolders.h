#pragma once
#include "engine/Platform.h"

namespace pelivar {

// $XDG_CONFIG_HOME, else $HOME/.config; only absolute paths count.
class PosixFolders : public Folders {
public:
    std::string AppDataFolder() const override;
    std::string ExecutableName() const override;
    bool CreateFolder(const std::string& path) const override;
    char PathSeparator() const override { return '/'; }
};

}  // namespace pelivar
