#pragma once

namespace pelivar {

// Longest time in seconds a whole fetch may take, from connecting to the last byte, fixed when
// the program is built: about a minute, as the daily document is a few kilobytes.
extern const long FetchTimeLimitSeconds;

}  // namespace pelivar
