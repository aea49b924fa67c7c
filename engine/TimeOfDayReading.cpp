/*
 * Turns text such as "3:45 pm" into a second of the day and back. Each successful read in Reader
 * drops what it matched from the front, and a failed one leaves the rest untouched, so
 * ReadPlainTimeOfDay can try optional parts in sequence. PortableTimeOfDayText uses that same
 * reading to decide whether a locale's text may be kept.
 */
#include "engine/TimeOfDayReading.h"

#include <string>

#include "engine/AsciiText.h"

namespace pelivar {

namespace {

enum class DayHalf { None, Morning, Afternoon };

// Reads the text from the front.
class Reader {
public:
    explicit Reader(std::string_view text) : m_rest(text) {}

    bool AtEnd() const { return m_rest.empty(); }

    void SkipBlanks()
    {
        while (!m_rest.empty() && IsAsciiBlank(m_rest.front()))
            m_rest.remove_prefix(1);
    }

    // Between minDigits and maxDigits digits.
    std::optional<int> Number(std::size_t minDigits, std::size_t maxDigits)
    {
        std::size_t digits = 0;
        int value = 0;
        while (digits < maxDigits && digits < m_rest.size() && m_rest[digits] >= '0' && m_rest[digits] <= '9')
            value = value * 10 + (m_rest[digits++] - '0');
        // A digit beyond maxDigits refuses the whole run, so Number(1, 2) on "123" gives nothing
        // rather than 12.
        if (digits < minDigits || (digits < m_rest.size() && m_rest[digits] >= '0' && m_rest[digits] <= '9'))
            return std::nullopt;
        m_rest.remove_prefix(digits);
        return value;
    }

    // A literal in any ASCII letter case; an empty one is never there.
    bool Literal(std::string_view literal)
    {
        // The locale's words are empty by default, and an empty literal would match anywhere,
        // making every time a morning one.
        if (literal.empty() || m_rest.size() < literal.size() ||
            !EqualsIgnoringAsciiCase(m_rest.substr(0, literal.size()), literal))
            return false;
        m_rest.remove_prefix(literal.size());
        return true;
    }

    bool Separator(const LocaleTimeWords& locale) { return Literal(":") || Literal(locale.separator); }

    DayHalf Marker(const LocaleTimeWords& locale)
    {
        // The locale's words first: they may begin with the English ones.
        if (Literal(locale.am))
            return DayHalf::Morning;
        if (Literal(locale.pm))
            return DayHalf::Afternoon;
        if (Literal("a.m.") || Literal("am"))
            return DayHalf::Morning;
        if (Literal("p.m.") || Literal("pm"))
            return DayHalf::Afternoon;
        return DayHalf::None;
    }

private:
    std::string_view m_rest;
};

}  // namespace

std::optional<int> ReadPlainTimeOfDay(std::string_view text, const LocaleTimeWords& locale)
{
    Reader reader(text);
    reader.SkipBlanks();
    DayHalf half = reader.Marker(locale);
    reader.SkipBlanks();
    const std::optional<int> hour = reader.Number(1, 2);
    if (!hour || !reader.Separator(locale))
        return std::nullopt;
    const std::optional<int> minute = reader.Number(2, 2);
    if (!minute)
        return std::nullopt;
    // Zero stands for absent seconds; once a second separator is read, two digits must follow, so
    // "3:45:" is refused.
    std::optional<int> second = 0;
    if (reader.Separator(locale))
        second = reader.Number(2, 2);
    if (!second)
        return std::nullopt;
    reader.SkipBlanks();
    // A marker after the time is tried only when none came before it, so "am 3:45 pm" fails at
    // AtEnd.
    if (half == DayHalf::None) {
        half = reader.Marker(locale);
        reader.SkipBlanks();
    }
    if (!reader.AtEnd() || *minute > 59 || *second > 59)
        return std::nullopt;
    int h = *hour;
    if (half != DayHalf::None) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // Twelve counts as zero: "12:05 am" gives hour 0 and second 300, "12:05 pm" hour 12 and
        // second 43500.
        h = h % 12 + (half == DayHalf::Afternoon ? 12 : 0);
    }
    if (h > 23)
        return std::nullopt;
    return (h * 60 + *minute) * 60 + *second;
}

std::string PlainTimeOfDayText(int secondOfDay)
{
    // Not snprintf: the C library's formatter would add some 25 KB to the Windows programs.
    const auto twoDigits = [](int value) { return std::string{char('0' + value / 10), char('0' + value % 10)}; };
    // 56707 gives 15, 45 and 7, so "15:45:07". The hour wraps at 24; the digits need a value that
    // is not negative.
    return std::to_string(secondOfDay / 3600 % 24) + ":" + twoDigits(secondOfDay / 60 % 60) + ":" +
           twoDigits(secondOfDay % 60);
}

std::string PortableTimeOfDayText(const std::string& localeText, int secondOfDay)
{
    // Unreadable text gives an empty optional, which equals no second; "15:45" for 56707 reads as
    // 56700 and is replaced too.
    if (ReadPlainTimeOfDay(localeText) == secondOfDay)
        return localeText;
    return PlainTimeOfDayText(secondOfDay);
}

}  // namespace pelivar
