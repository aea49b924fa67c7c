/*
 * Writes numbers and dates in the current language. The public functions ask CurrentLanguage or Tr
 * at the time of the call and keep nothing, so text made earlier has to be made again after a
 * language change. DateText and, in Romanian, WrittenDateText go through DayText, so the day
 * format is decided in one place.
 */
#include "engine/LanguageForms.h"

#include <optional>

#include "engine/Translation.h"

namespace pelivar {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An optional sign, digits, and at most one point among them: "5.0960", "+0.02", "-3".
bool IsPointNumber(std::string_view text)
{
    // The sign is skipped only at the start. A sign alone has no digit and fails, and so does a
    // second point, so 04.01.2027 is not taken for a number.
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string TwoDigits(int value)
{
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// 1899-12-30, day 0, was a Saturday.
int WeekdayOf(DayNumber day)
{
    // Adding 6 puts day 0 on Saturday, and adding 7 keeps the remainder of an earlier day from
    // going negative: day -1 gives 12 % 7 = 5, Friday.
    return static_cast<int>(((day % 7) + 7 + 6) % 7);
}

}  // namespace

std::string RateText(std::string_view pointNumber)
{
    std::string text(pointNumber);
    if (CurrentLanguage() == Language::Romanian && IsPointNumber(text)) {
        if (const std::size_t point = text.find('.'); point != std::string::npos)
            text[point] = ',';
    }
    return text;
}

std::string DayText(DayNumber day)
{
    if (CurrentLanguage() != Language::Romanian)
        return IsoDayText(day);
    const CalendarDate date = DecodeDay(day);
    return TwoDigits(date.day) + "." + TwoDigits(date.month) + "." + std::to_string(date.year);
}

std::string DateText(double dateTime)
{
    return DayText(WholeDay(dateTime));
}

std::string WrittenDateText(std::string_view isoDate)
{
    std::string text(isoDate);
    if (CurrentLanguage() != Language::Romanian)
        return text;
    const std::optional<double> date = ParseIsoDate(text);
    return date ? DateText(*date) : text;
}

std::string LongDayText(DayNumber day)
{
    const CalendarDate date = DecodeDay(day);
    return FormatText(Tr("{0}, {1} {2} {3}"), {WeekdayName(WeekdayOf(day)), std::to_string(date.day),
                                               MonthName(date.month), std::to_string(date.year)});
}

const char* MonthName(int month)
{
    const char* const names[] = {Tr("January"),   Tr("February"), Tr("March"),    Tr("April"),
                                 Tr("May"),       Tr("June"),     Tr("July"),     Tr("August"),
                                 Tr("September"), Tr("October"),  Tr("November"), Tr("December")};
    // The array starts at 0 and months at 1, so December, month 12, is entry 11.
    return names[month - 1];
}

const char* MonthAbbreviation(int month)
{
    // May is the same text here and in MonthName, so both get one translation.
    const char* const names[] = {Tr("Jan"), Tr("Feb"), Tr("Mar"), Tr("Apr"), Tr("May"), Tr("Jun"),
                                 Tr("Jul"), Tr("Aug"), Tr("Sep"), Tr("Oct"), Tr("Nov"), Tr("Dec")};
    return names[month - 1];
}

const char* WeekdayName(int weekday)
{
    const char* const names[] = {Tr("Sunday"),   Tr("Monday"), Tr("Tuesday"), Tr("Wednesday"),
                                 Tr("Thursday"), Tr("Friday"), Tr("Saturday")};
    return names[weekday];
}

}  // namespace pelivar
