#pragma once
#include "engine/Platform.h"

namespace pelivar {

// The locale's long time format (nl_langinfo(T_FMT)) under the locale the program runs in.
class PosixTimeOfDayText : public TimeOfDayText {
public:
    std::string Format(double timeOfDay) const override;
    std::optional<double> Parse(const std::string& text) const override;

private:
    static std::optional<int> ParseLocaleForm(const std::string& text);
};

}  // namespace pelivar
