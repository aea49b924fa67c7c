#pragma once

#include <string>

namespace pelivar {

// Address of the bank's daily rates document, fixed when the program is built.
extern const char* const RatesUrl;

// The ten-day document beside the daily one: https://host/nbrfxrates.xml gives
// https://host/nbrfxrates10days.xml.
std::string TenDaysUrl(const std::string& dailyUrl);

// Whether the daily document may be fetched from url: an https address, or an http one on this
// computer's loopback (127.0.0.0/8, localhost, [::1]); nothing else, as a plain http fetch from
// the network can be changed on the way.
bool AcceptableRatesUrl(const std::string& url);

}  // namespace pelivar
