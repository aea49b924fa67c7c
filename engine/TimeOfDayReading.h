#pragma once
// The plain time-of-day forms every system reads the same way, whatever its locale, so that a
// settings file carried from one system to another keeps its refresh time. The locale's own
// form is read by each back end before this.

#include <optional>
#include <string>
#include <string_view>

namespace pelivar {

// What the user's locale adds to the plain forms; empty words add nothing.
struct LocaleTimeWords {
    std::string am;         // the locale's morning marker, beside "AM" and "a.m."
    std::string pm;         // the afternoon marker, beside "PM" and "p.m."
    std::string separator;  // the locale's time separator, beside ':'
};

// "H:MM" or "H:MM:SS" (hour one or two digits, minutes and seconds two), with blanks around. A
// morning or afternoon marker, in any letter case, before or after the time (blanks between
// optional), makes the hour run 1 to 12. The second of the day, or nothing for any other text.
std::optional<int> ReadPlainTimeOfDay(std::string_view text, const LocaleTimeWords& locale = {});

// The second of the day as "H:MM:SS", which every system reads whatever its locale.
std::string PlainTimeOfDayText(int secondOfDay);
// What is written for the second of the day: the locale's text of it when the plain reader, with
// no locale's words, reads it back as that second; "H:MM:SS" otherwise ("15.45.07" in Finnish,
// "3:45:07 μ.μ." in Greek), so that a stored time survives a change of region format.
std::string PortableTimeOfDayText(const std::string& localeText, int secondOfDay);

}  // namespace pelivar
