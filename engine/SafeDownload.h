#pragma once
// The one way a document from the network is stored, shared by the daily and the yearly
// documents: into a temporary file beside the stored one, swapped in only when usable.

#include <functional>
#include <string>

#include "Platform.h"

namespace pelivar {

// Fetches url into fileName. True only when the answer came whole with a 2xx status, within
// MaxDocumentSize, and usable(path of the fetched copy) said yes; then the copy replaced
// fileName atomically. Otherwise fileName stays as it was.
bool DownloadChecked(Platform& platform, const std::string& url, const std::string& fileName,
                     const std::function<bool(const std::string& fetchedPath)>& usable);

}  // namespace pelivar
