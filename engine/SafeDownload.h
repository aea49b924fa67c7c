#pragma once
// The one way a document from the network is stored, shared by the daily and the yearly
// documents: into a temporary file beside the stored one, swapped in only when usable.

#include <functional>
#include <string>

#include "engine/FetchResult.h"
#include "engine/Platform.h"

namespace pelivar {

// Says whether the fetched copy at fetchedPath may replace the stored document: None, or
// NotRatesDocument or BadDate with what was found in detail.
using DocumentCheck = std::function<FetchFailure(const std::string& fetchedPath, std::string& detail)>;

// Fetches url into fileName. Ok only when the answer came whole with a 2xx status, within
// MaxDocumentSize, and check passed the fetched copy; then the copy replaced fileName
// atomically. Otherwise fileName stays as it was and the result says why. With ifChanged (the
// stored copy's validators) the request is conditional, and a 304 is Ok with notModified and
// nothing written; a 304 to an unconditional request is a failed fetch as any other status.
FetchResult DownloadChecked(Platform& platform, const std::string& url, const std::string& fileName,
                            const DocumentCheck& check, const HttpValidators& ifChanged = {});

// A date the refresh check can live with: a real calendar date, and no later than tomorrow
// (the bank's today can be the user's tomorrow across time zones).
bool IsUsableDate(const std::string& date, double now);

}  // namespace pelivar
