#pragma once
#include <string>

#include "engine/Platform.h"

namespace pelivar {

// The user's long time format (GetTimeFormatEx, LOCALE_STIMEFORMAT), or a named locale's
// ("fi-FI"); empty names the user's.
class Win32TimeOfDayText : public TimeOfDayText {
public:
    explicit Win32TimeOfDayText(std::wstring localeName = {}) : m_localeName(std::move(localeName)) {}

    std::string Format(double timeOfDay) const override;
    std::optional<double> Parse(const std::string& text) const override;

private:
    // The locale's text for an LCTYPE, no-break spaces as blanks; the fallback where it has none.
    std::string LocaleText(unsigned long item, const char* fallback) const;

    std::wstring m_localeName;
};

}  // namespace pelivar
