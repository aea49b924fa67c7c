/*
 * Turns a time of day, held as a fraction of a day, into text in the locale's form and back, with
 * whole seconds as the step between. Formatting uses the plain form when the locale names no time
 * format. Parsing tries the locale's form first and the plain one second.
 */
#include "platform/posix/PosixTimeOfDayText.h"

#include <langinfo.h>

#include <ctime>

#include "engine/AsciiText.h"
#include "engine/DateTime.h"
#include "engine/TimeOfDayReading.h"

namespace pelivar {

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;

std::string FormatWith(const char* format, int second)
{
    std::tm tm{};
    tm.tm_hour = second / 3600;
    tm.tm_min = second / 60 % 60;
    tm.tm_sec = second % 60;
    // With the zero month this makes 1 January 2000; a zeroed tm would have day 0, which is no
    // date.
    tm.tm_year = 100;
    tm.tm_mday = 1;
    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, length);
}

std::string LocaleText(nl_item item)
{
    // Copied at once, since a later nl_langinfo call may overwrite the text.
    const char* text = nl_langinfo(item);
    return text ? text : "";
}

std::optional<int> ReadPlainForm(const std::string& text)
{
    return ReadPlainTimeOfDay(text, {LocaleText(AM_STR), LocaleText(PM_STR), ""});
}

}  // namespace

std::string PosixTimeOfDayText::Format(double timeOfDay) const
{
    const int second = SecondOfDay(timeOfDay);
    const char* format = nl_langinfo(T_FMT);
    // A form only this locale reads back would be lost with a change of region format.
    return format && *format ? PortableTimeOfDayText(FormatWith(format, second), second) : PlainTimeOfDayText(second);
}

std::optional<double> PosixTimeOfDayText::Parse(const std::string& text) const
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return std::nullopt;
    std::optional<int> second = ParseLocaleForm(trimmed);
    if (!second)
        second = ReadPlainForm(trimmed);
    if (!second)
        return std::nullopt;
    // 43200 seconds, noon, gives 0.5.
    return static_cast<double>(*second) / SecondsPerDay;
}

// The locale's own form, as strptime reads it; all of the text must be used.
std::optional<int> PosixTimeOfDayText::ParseLocaleForm(const std::string& text)
{
    const char* format = nl_langinfo(T_FMT);
    if (!format || !*format)
        return std::nullopt;
    std::tm tm{};
    // strptime leaves fields the format lacks untouched, so -1 exposes a missing hour or minute;
    // missing seconds count as 0.
    tm.tm_hour = tm.tm_min = -1;
    const char* end = strptime(text.c_str(), format, &tm);
    if (!end || tm.tm_hour < 0 || tm.tm_min < 0 || !TrimmedView(end).empty())
        return std::nullopt;
    // strptime may accept second 60 as a leap second.
    if (tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 59)
        return std::nullopt;
    // 13:05:09 gives (780 + 5) * 60 + 9 = 47109.
    return (tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec;
}

}  // namespace pelivar
