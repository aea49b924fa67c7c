#pragma once
// One tray program per program folder: two would show two icons and each rewrite the settings
// at exit. The first start holds a lock for its whole life; a later one finds it held and ends.

#include <memory>
#include <string>

namespace pelivar {

// Held while it lives; the system lets it go when the program ends, however it ends.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
};

// Takes the lock of the program folder's instance. nullptr when another running program holds
// it; a lock that guards nothing when the system cannot tell (no place for one), so that the
// program then still starts.
std::unique_ptr<InstanceLock> ClaimInstanceLock(const std::string& programFolder);

// The lock's name for a program folder: "pelivar-" and 16 hex digits of a hash of the path, so
// that different folders (test homes, other users' settings) never share one.
std::string InstanceLockName(const std::string& programFolder);

}  // namespace pelivar
