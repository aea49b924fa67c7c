#pragma once
// What the companion says of the stored yearly documents a read passed over, whole or in part.

#include <string>
#include <vector>

#include "engine/RatesHistory.h"

namespace pelivar {

// One line each, "pelivar-rates: the stored document ... could not be read (why); its days are
// left out", and for a document listing fixings of other years how many it lists; "" for none.
std::string PassedOverText(const RatesHistory& history);

// The years of the documents a fetch failed for, as "2024, 2025".
std::string YearListText(const std::vector<int>& years);

}  // namespace pelivar
