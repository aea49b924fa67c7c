#include "PosixTimeOfDayText.h"

namespace pelivar {

// Placeholder until the real formatter lands.
std::string PosixTimeOfDayText::Format(double) const { return {}; }
std::optional<double> PosixTimeOfDayText::Parse(const std::string&) const { return std::nullopt; }

}  // namespace pelivar
