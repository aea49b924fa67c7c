#pragma once
// Reading the bank's documents as lists of fixings: the yearly documents and the daily one share
// the form DataSet > Body > Cube date="yyyy-mm-dd" > Rate currency="..." [multiplier="..."].

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/Platform.h"

namespace pelivar {

// The day number of an exact "yyyy-mm-dd" naming a real date; nullopt for anything else.
std::optional<long> FixingDay(const std::string& text);

// Loads fileName and calls onFixing(day, cube) for every child of its Body dated exactly
// yyyy-mm-dd, in the document's order; undated children and other dates are passed over.
// False when the file is no rates document (missing, not well-formed, no DataSet with a Body).
// The document stays loaded until the next Load or Close.
bool ForEachFixing(XmlDocument& document, const std::string& fileName,
                   const std::function<void(long day, XmlNode cube)>& onFixing);

// ForEachFixing for the stored or fetched document of one year, which answers for that year
// alone: the fixings dated in another year are passed over, and counted in otherYears when given.
bool ForEachFixingOfYear(XmlDocument& document, const std::string& fileName, int year,
                         const std::function<void(long day, XmlNode cube)>& onFixing,
                         std::size_t* otherYears = nullptr);

}  // namespace pelivar
