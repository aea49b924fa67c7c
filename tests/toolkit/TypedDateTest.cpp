// A whole date typed or pasted into a date field: the one rule the Qt and Win32 fields share.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ui/toolkit/TypedDate.h"

namespace pelivar {
namespace {

std::string Read(const std::string& text, const std::string& shortFormat)
{
    const std::optional<CalendarDate> date = ReadTypedDate(text, shortFormat);
    if (!date)
        return "(none)";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date->year, date->month, date->day);
    return buffer;
}

TEST(TypedDate, WholeDatesInTheFieldsFormAndTheUsersOwn)
{
    struct Case {
        const char* text;
        const char* shortFormat;
        const char* date;
    };
    const Case cases[] = {
        {"2026-12-25", "dd.MM.yyyy", "2026-12-25"},
        {" 2026-12-25 ", "dd.MM.yyyy", "2026-12-25"},
        {"20261225", "dd.MM.yyyy", "2026-12-25"},
        {"25.12.2026", "dd.MM.yyyy", "2026-12-25"},
        {"5.1.2026", "dd.MM.yyyy", "2026-01-05"},
        {"05.01.2026", "d.M.yyyy", "2026-01-05"},
        {"12/25/2026", "M/d/yy", "2026-12-25"},  // a two-digit year in the form still wants four typed
        {"25/12/2026", "dd/MM/yyyy", "2026-12-25"},
        {"2024-02-29", "dd.MM.yyyy", "2024-02-29"},
        {"2005-01-03", "dd.MM.yyyy", "2005-01-03"},
        // Parts of a date, impossible dates and other forms are not taken.
        {"2026-12-2", "dd.MM.yyyy", "(none)"},
        {"2026-1-25", "dd.MM.yyyy", "(none)"},
        {"2026122", "dd.MM.yyyy", "(none)"},
        {"202612250", "dd.MM.yyyy", "(none)"},
        {"25.12.202", "dd.MM.yyyy", "(none)"},
        {"25.12.26", "dd.MM.yyyy", "(none)"},
        {"25.12.2026", "M/d/yy", "(none)"},  // not the user's form
        {"2026-02-30", "dd.MM.yyyy", "(none)"},
        {"2025-02-29", "dd.MM.yyyy", "(none)"},
        {"31.04.2026", "dd.MM.yyyy", "(none)"},
        {"2026-13-01", "dd.MM.yyyy", "(none)"},
        {"1600-12-31", "dd.MM.yyyy", "(none)"},
        {"", "dd.MM.yyyy", "(none)"},
        {"2026-12-25x", "dd.MM.yyyy", "(none)"},
        {"25 Dec 2026", "dd MMM yyyy", "(none)"},
        {"2026-12-25", "", "2026-12-25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text, c.shortFormat), c.date) << '"' << c.text << "\" in " << c.shortFormat;
}

}  // namespace
}  // namespace pelivar
