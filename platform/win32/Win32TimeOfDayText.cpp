/*
 * Writes a time of day the way the user's locale does and reads such text back. Parse first
 * follows the locale's time picture: a cursor moves through the text as the picture is walked, the
 * numbers land in TimeFields, and ToTimeOfDay checks their ranges. When either step refuses, the
 * plain reader gets the same text with the locale's words. An empty m_localeName stands for the
 * user's default locale.
 */
#include "platform/win32/Win32TimeOfDayText.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "engine/AsciiText.h"
#include "engine/DateTime.h"
#include "engine/TimeOfDayReading.h"
#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

// Hour and minute start at -1, so a picture that never reads them is refused by ToTimeOfDay;
// seconds may be left out and count as 0. While a picture is being read, dayHalf is also -1 after
// an 'h' whose marker has not come yet.
struct TimeFields {
    int hour = -1;
    int minute = -1;
    int second = 0;
    int dayHalf = 0;  // 0 none, 1 before noon, 2 after noon
};

// The program's text with the no-break spaces some locales write (U+00A0, U+202F) as blanks,
// whatever the code of the 8-bit text.
std::string WithPlainSpaces(std::wstring text)
{
    // Done before narrowing, while each of these spaces is a single unit; in UTF-8 they take two
    // and three bytes.
    std::replace_if(
        text.begin(), text.end(), [](wchar_t c) { return c == 0xa0 || c == 0x202f; }, L' ');
    return NarrowText(text.data(), text.size());
}

// Reads the text left to right.
class Cursor {
public:
    explicit Cursor(const std::string& text) : m_text(text) {}

    bool AtEnd() const { return m_position == m_text.size(); }
    void SkipBlanks()
    {
        while (!AtEnd() && IsAsciiBlank(m_text[m_position]))
            ++m_position;
    }
    // One or two digits; two when the picture asks for a leading zero ("mm").
    bool Number(int& value, int minDigits = 1)
    {
        // Stops after two digits, so "1230" read by "Hmm" gives hour 12 and minute 30. A failed
        // read may already have moved the cursor; ReadByPicture then gives up the whole picture.
        int digits = 0;
        value = 0;
        while (digits < 2 && !AtEnd() && m_text[m_position] >= '0' && m_text[m_position] <= '9') {
            value = value * 10 + (m_text[m_position++] - '0');
            ++digits;
        }
        return digits >= minDigits;
    }
    // Case-insensitive literal.
    bool Literal(const std::string& literal)
    {
        // An empty literal is refused, or a locale without a marker would match its empty morning
        // word anywhere.
        if (literal.empty() || m_text.size() - m_position < literal.size())
            return false;
        if (!EqualsIgnoringAsciiCase(std::string_view(m_text).substr(m_position, literal.size()), literal))
            return false;
        m_position += literal.size();
        return true;
    }
    // The morning or afternoon marker: the locale's, else the English one.
    bool DayHalf(int& half, bool firstLetterOnly, const std::string& am, const std::string& pm)
    {
        for (const auto& [marker, value] :
             {std::pair{am, 1}, std::pair{pm, 2}, std::pair{std::string("AM"), 1}, std::pair{std::string("PM"), 2}}) {
            if (Literal(firstLetterOnly ? marker.substr(0, 1) : marker)) {
                half = value;
                return true;
            }
        }
        return false;
    }

private:
    // A reference: the text must outlive the cursor.
    const std::string& m_text;
    std::size_t m_position = 0;
};

// The text read by the locale's time picture ("h:mm:ss tt", "HH:mm:ss", "H' h 'mm", ...).
bool ReadByPicture(const std::string& picture, const std::string& text, TimeFields& fields, const std::string& am,
                   const std::string& pm)
{
    Cursor cursor(text);
    cursor.SkipBlanks();
    for (std::size_t i = 0; i < picture.size();) {
        char c = picture[i];
        // The length of a run of one letter tells "m" from "mm" and "t" from "tt". With "h:mm tt",
        // "2:05 pm" gives hour 2, minute 5 and half 2, while "2:5 pm" fails at "mm".
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        bool ok = true;
        if (c == 'h' || c == 'H') {
            ok = cursor.Number(fields.hour);
            // A 12-hour number needs a marker. One already read, as in "tt h:mm", is kept;
            // otherwise -1 waits for it.
            fields.dayHalf = c == 'h' ? (fields.dayHalf ? fields.dayHalf : -1) : fields.dayHalf;
        } else if (c == 'm') {
            ok = cursor.Number(fields.minute, run > 1 ? 2 : 1);
        } else if (c == 's') {
            ok = cursor.Number(fields.second, run > 1 ? 2 : 1);
        } else if (c == 't') {
            int half = 0;
            ok = cursor.DayHalf(half, run == 1, am, pm);
            fields.dayHalf = half;
        } else if (c == '\'') {
            std::size_t close = picture.find('\'', i + 1);
            std::string literal = picture.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            cursor.SkipBlanks();
            // The text's blanks are already skipped, so a literal such as " h " is tried again
            // without its leading blanks. One made of blanks alone asks for nothing, and testing
            // that first keeps npos away from substr, which would throw.
            ok = literal.find_first_not_of(' ') == std::string::npos || cursor.Literal(literal) ||
                 cursor.Literal(literal.substr(literal.find_first_not_of(' ')));
            // Steps over both quotes and what they enclose; an unclosed quote takes the rest of
            // the picture.
            run = close == std::string::npos ? picture.size() - i : close - i + 1;
        } else if (IsAsciiBlank(c)) {
            cursor.SkipBlanks();
        } else {
            ok = cursor.Literal(std::string(1, c));
        }
        if (!ok)
            return false;
        i += run;
        if (IsAsciiBlank(c) || c == '\'')
            cursor.SkipBlanks();
    }
    cursor.SkipBlanks();
    // Text left over means another form of time. A dayHalf still at -1 means a 12-hour picture
    // without a marker, where "2:05" could be either half of the day.
    return cursor.AtEnd() && fields.dayHalf != -1;
}

std::optional<double> ToTimeOfDay(TimeFields fields)
{
    if (fields.minute < 0 || fields.minute > 59 || fields.second < 0 || fields.second > 59 || fields.hour < 0)
        return std::nullopt;
    if (fields.dayHalf > 0) {
        if (fields.hour < 1 || fields.hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the half is added: 12 AM is hour 0, 12 PM is 12 and
        // 2 PM is 14.
        fields.hour = fields.hour % 12 + (fields.dayHalf == 2 ? 12 : 0);
    }
    if (fields.hour > 23)
        return std::nullopt;
    return EncodeTime(fields.hour, fields.minute, fields.second);
}

}  // namespace

std::string Win32TimeOfDayText::LocaleText(unsigned long item, const char* fallback) const
{
    wchar_t buffer[80] = {};
    const int length = GetLocaleInfoEx(m_localeName.empty() ? LOCALE_NAME_USER_DEFAULT : m_localeName.c_str(), item,
                                       buffer, static_cast<int>(std::size(buffer)));
    // The length counts the closing null, so 1 is an empty value and 0 a failure; both give the
    // fallback.
    return length > 1 ? WithPlainSpaces(std::wstring(buffer, static_cast<std::size_t>(length - 1))) : fallback;
}

std::string Win32TimeOfDayText::Format(double timeOfDay) const
{
    const int second = SecondOfDay(timeOfDay);
    SYSTEMTIME time{};
    time.wYear = 2000;
    time.wMonth = 1;
    time.wDay = 1;
    // Second 52530 of the day gives 14, 35 and 30.
    time.wHour = static_cast<WORD>(second / 3600);
    time.wMinute = static_cast<WORD>(second / 60 % 60);
    time.wSecond = static_cast<WORD>(second % 60);
    wchar_t buffer[128];
    const int length = GetTimeFormatEx(m_localeName.empty() ? LOCALE_NAME_USER_DEFAULT : m_localeName.c_str(), 0, &time,
                                       nullptr, buffer, static_cast<int>(std::size(buffer)));
    // Here too the length includes the null: an empty or failed result falls back to the plain
    // form.
    if (length <= 1)
        return PlainTimeOfDayText(second);
    // A form only this locale reads back would be lost with a change of region format.
    return PortableTimeOfDayText(NarrowText(buffer, static_cast<std::size_t>(length - 1)), second);
}

std::optional<double> Win32TimeOfDayText::Parse(const std::string& text) const
{
    // The text gets the same plain spaces as the picture and markers from LocaleText, so that they
    // compare equal.
    const std::string plain = WithPlainSpaces(WidenText(text));
    const std::string am = LocaleText(LOCALE_S1159, "AM");
    const std::string pm = LocaleText(LOCALE_S2359, "PM");
    TimeFields fields;
    if (ReadByPicture(LocaleText(LOCALE_STIMEFORMAT, "HH:mm:ss"), plain, fields, am, pm))
        if (auto time = ToTimeOfDay(fields))
            return time;
    // Empty fallbacks here, unlike the "AM" and "PM" above: the plain reader is not handed English
    // words as if they were the locale's.
    const LocaleTimeWords words{LocaleText(LOCALE_S1159, ""), LocaleText(LOCALE_S2359, ""),
                                LocaleText(LOCALE_STIME, "")};
    // Reached also when the picture matched but the numbers were out of range. Seconds become a
    // fraction of a day: 43200 gives 0.5.
    if (const std::optional<int> second = ReadPlainTimeOfDay(plain, words))
        return *second / 86400.0;
    return std::nullopt;
}

}  // namespace pelivar
