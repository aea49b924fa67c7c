#include "ui/toolkit/TypedDate.h"

#include <iterator>
#include <vector>

namespace pelivar {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool Possible(const CalendarDate& date)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1601 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    return date.day <= days[date.month - 1] + (date.month == 2 && IsLeap(date.year) ? 1 : 0);
}

// One part of a picture: a field (d, M or y) with the digits it takes, or a literal text.
struct Part {
    char field = 0;  // 'd', 'M', 'y', or 0 for literal
    std::size_t fewest = 0;
    std::size_t most = 0;
    std::string literal;
};

std::vector<Part> PictureParts(const std::string& picture)
{
    std::vector<Part> parts;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == 'd' || c == 'M' || c == 'y') {
            std::size_t run = 0;
            while (i + run < picture.size() && picture[i + run] == c)
                ++run;
            i += run;
            if (run > 2 && c != 'y')  // a weekday's or a month's name: not a form to type
                return {};
            parts.push_back(c == 'y' ? Part{c, 4, 4, {}} : Part{c, 1, 2, {}});
            continue;
        }
        if (parts.empty() || parts.back().field != 0)
            parts.push_back(Part{});
        parts.back().literal += c;
        ++i;
    }
    return parts;
}

// text read against the parts; each field takes as many digits as it can, within its bounds.
std::optional<CalendarDate> ReadAgainst(const std::string& text, const std::vector<Part>& parts)
{
    CalendarDate date;
    bool seen[3] = {false, false, false};
    std::size_t at = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        if (part.field == 0) {
            if (text.compare(at, part.literal.size(), part.literal) != 0)
                return std::nullopt;
            at += part.literal.size();
            continue;
        }
        // Fields written next to each other ("yyyyMMdd") take their most digits each.
        const bool nextIsField = p + 1 < parts.size() && parts[p + 1].field != 0;
        std::size_t digits = 0;
        while (at + digits < text.size() && IsDigit(text[at + digits]) && digits < part.most)
            ++digits;
        if (digits < part.fewest || (nextIsField && digits < part.most))
            return std::nullopt;
        const int value = std::stoi(text.substr(at, digits));
        at += digits;
        const int slot = part.field == 'd' ? 0 : part.field == 'M' ? 1 : 2;
        if (seen[slot])
            return std::nullopt;
        seen[slot] = true;
        (part.field == 'd' ? date.day : part.field == 'M' ? date.month : date.year) = value;
    }
    if (at != text.size() || !seen[0] || !seen[1] || !seen[2] || !Possible(date))
        return std::nullopt;
    return date;
}

}  // namespace

std::optional<CalendarDate> ReadTypedDate(const std::string& typed, const std::string& shortFormat)
{
    const std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const std::string text = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    const std::string pictures[] = {"yyyy-MM-dd", "yyyyMMdd", shortFormat};
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        std::vector<Part> parts = PictureParts(pictures[i]);
        // The yyyy-mm-dd forms take exactly two digits for the day and the month.
        for (Part& part : parts) {
            if (i < 2 && (part.field == 'd' || part.field == 'M'))
                part.fewest = 2;
        }
        if (parts.empty())
            continue;
        if (const std::optional<CalendarDate> date = ReadAgainst(text, parts))
            return date;
    }
    return std::nullopt;
}

}  // namespace pelivar
