#pragma once
#include "engine/Platform.h"

namespace pelivar {

// The user's long time format (GetTimeFormatA, LOCALE_STIMEFORMAT).
class Win32TimeOfDayText : public TimeOfDayText {
public:
    std::string Format(double timeOfDay) const override;
    std::optional<double> Parse(const std::string& text) const override;
};

}  // namespace pelivar
