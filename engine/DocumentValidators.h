#pragma once
// The ETag and Last-Modified of the stored daily document and of the current year's, kept in
// refresh.ini beside the last automatic attempt, so that an automatic fetch can ask the bank for
// the document only when it has changed. Kept with the address they came from and the date of
// the document they describe: a stored copy changed since (by hand, by a fetch from elsewhere)
// is asked for unconditionally.

#include <string>

#include "engine/Platform.h"

namespace pelivar {

// The validators kept under name ("daily", or a year) when they came from url with a document
// dated date (yyyy-mm-dd); empty when none are kept, or kept for another address or date.
HttpValidators ReadValidators(const ProfileFile& profile, const std::string& file, const std::string& name,
                              const std::string& url, const std::string& date);
// Keeps what a fetch from url brought with the document dated date; empty validators forget
// what was kept. False when the file could not be written.
bool WriteValidators(ProfileFile& profile, const std::string& file, const std::string& name, const std::string& url,
                     const std::string& date, const HttpValidators& validators);

}  // namespace pelivar
