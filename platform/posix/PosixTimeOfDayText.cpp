#include "PosixTimeOfDayText.h"

#include <langinfo.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace pelivar {

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// Seconds since midnight, rounded to the nearest second: a stored 13:30:02 is a double a
// hair below or above the exact value and must still read as 13:30:02.
int SecondOfDay(double timeOfDay)
{
    double fraction = timeOfDay - std::floor(timeOfDay);
    long seconds = std::lround(fraction * SecondsPerDay);
    return static_cast<int>(seconds % SecondsPerDay);
}

std::string FormatWith(const char* format, int second)
{
    std::tm tm{};
    tm.tm_hour = second / 3600;
    tm.tm_min = second / 60 % 60;
    tm.tm_sec = second % 60;
    tm.tm_year = 100;
    tm.tm_mday = 1;
    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, length);
}

std::optional<int> ToSecond(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

// Reads 1 to maxDigits digits at text[pos]; advances pos.
std::optional<int> ReadNumber(const std::string& text, std::size_t& pos, std::size_t maxDigits)
{
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    if (pos == start)
        return std::nullopt;
    return value;
}

enum class Half { None, Am, Pm };

// The morning/afternoon marker: English AM/PM in any letter case (also "a.m."), or the locale's own.
std::optional<Half> ReadHalf(const std::string& marker)
{
    if (marker.empty())
        return Half::None;
    if (EqualsIgnoringCase(marker, "am") || EqualsIgnoringCase(marker, "a.m."))
        return Half::Am;
    if (EqualsIgnoringCase(marker, "pm") || EqualsIgnoringCase(marker, "p.m."))
        return Half::Pm;
    const char* am = nl_langinfo(AM_STR);
    const char* pm = nl_langinfo(PM_STR);
    if (am && *am && EqualsIgnoringCase(marker, am))
        return Half::Am;
    if (pm && *pm && EqualsIgnoringCase(marker, pm))
        return Half::Pm;
    return std::nullopt;
}

}  // namespace

std::string PosixTimeOfDayText::Format(double timeOfDay) const
{
    int second = SecondOfDay(timeOfDay);
    const char* format = nl_langinfo(T_FMT);
    if (format && *format) {
        std::string text = FormatWith(format, second);
        // A locale form that drops the seconds or cannot be read back would change the
        // stored time; such a locale gets the plain 24-hour form instead.
        if (ParseLocaleForm(text) == second || ParsePlainForm(text) == second)
            return text;
    }
    return FormatWith("%H:%M:%S", second);
}

std::optional<double> PosixTimeOfDayText::Parse(const std::string& text) const
{
    std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return std::nullopt;
    std::optional<int> second = ParseLocaleForm(trimmed);
    if (!second)
        second = ParsePlainForm(trimmed);
    if (!second)
        return std::nullopt;
    return static_cast<double>(*second) / SecondsPerDay;
}

// The locale's own form, as strptime reads it; all of the text must be used.
std::optional<int> PosixTimeOfDayText::ParseLocaleForm(const std::string& text)
{
    const char* format = nl_langinfo(T_FMT);
    if (!format || !*format)
        return std::nullopt;
    std::tm tm{};
    tm.tm_hour = tm.tm_min = -1;
    const char* end = strptime(text.c_str(), format, &tm);
    if (!end || tm.tm_hour < 0 || tm.tm_min < 0)
        return std::nullopt;
    while (IsBlank(*end))
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return ToSecond(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// "H:MM", "H:MM:SS", each optionally followed by AM or PM (then the hour runs 1 to 12).
std::optional<int> PosixTimeOfDayText::ParsePlainForm(const std::string& text)
{
    std::size_t pos = 0;
    std::optional<int> hour = ReadNumber(text, pos, 2);
    if (!hour || pos >= text.size() || text[pos] != ':')
        return std::nullopt;
    ++pos;
    std::size_t minuteStart = pos;
    std::optional<int> minute = ReadNumber(text, pos, 2);
    if (!minute || pos - minuteStart != 2)
        return std::nullopt;
    int second = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        std::size_t secondStart = pos;
        std::optional<int> read = ReadNumber(text, pos, 2);
        if (!read || pos - secondStart != 2)
            return std::nullopt;
        second = *read;
    }
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::optional<Half> half = ReadHalf(Trimmed(text.substr(pos)));
    if (!half)
        return std::nullopt;
    int h = *hour;
    if (*half != Half::None) {
        if (h < 1 || h > 12)
            return std::nullopt;
        h = h % 12 + (*half == Half::Pm ? 12 : 0);
    }
    return ToSecond(h, *minute, second);
}

}  // namespace pelivar
