#include "PosixProfileFile.h"

namespace pelivar {

// Placeholder until the real parser lands.
std::string PosixProfileFile::ReadString(const std::string&, const std::string&, const std::string&,
                                         const std::string& def) const
{
    return def;
}

bool PosixProfileFile::WriteString(const std::string&, const std::string&, const std::string&, const std::string&)
{
    return false;
}

}  // namespace pelivar
