#include "engine/DocumentValidators.h"

namespace pelivar {

namespace {

const char* const Section = "validators";

// An ETag comes in quotes, which a profile file's reader takes off: a pair around the value
// keeps them.
std::string Quoted(const std::string& value)
{
    return value.empty() ? value : "\"" + value + "\"";
}

}  // namespace

HttpValidators ReadValidators(const ProfileFile& profile, const std::string& file, const std::string& name,
                              const std::string& url, const std::string& date)
{
    if (file.empty() || date.empty())
        return {};
    if (profile.ReadString(file, Section, name + ".url", "") != url ||
        profile.ReadString(file, Section, name + ".date", "") != date)
        return {};
    return {profile.ReadString(file, Section, name + ".etag", ""),
            profile.ReadString(file, Section, name + ".modified", "")};
}

bool WriteValidators(ProfileFile& profile, const std::string& file, const std::string& name, const std::string& url,
                     const std::string& date, const HttpValidators& validators)
{
    if (file.empty())
        return false;
    const bool known = !validators.Empty();
    // Forgetting what was never kept writes nothing: a server without validators leaves no file.
    if (!known && profile.ReadString(file, Section, name + ".date", "").empty() &&
        profile.ReadString(file, Section, name + ".etag", "").empty() &&
        profile.ReadString(file, Section, name + ".modified", "").empty())
        return true;
    // The date is written last: until it is, what was kept does not match the stored copy.
    return profile.WriteString(file, Section, name + ".date", "") &&
           profile.WriteString(file, Section, name + ".url", known ? url : "") &&
           profile.WriteString(file, Section, name + ".etag", Quoted(validators.etag)) &&
           profile.WriteString(file, Section, name + ".modified", Quoted(validators.lastModified)) &&
           profile.WriteString(file, Section, name + ".date", known ? date : "");
}

}  // namespace pelivar
