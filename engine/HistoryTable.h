#pragma once
// The chosen currencies' rates over a range as a table: a date column, then a column per
// currency and multiplier, a row per fixing day, newest first. The companion's --history writes
// it tab-separated; History's Export writes it as CSV a spreadsheet in the user's language opens.

#include <string>
#include <vector>

#include "engine/RatesHistory.h"

namespace pelivar {

// A column of the table: one currency at one multiplier, so that every value in it counts the
// same amount of that currency.
struct TableColumn {
    const HistoryColumn* source;
    int multiplier;
    std::string header;  // "HUF", "100 HUF"
};

// A column per currency and multiplier: where the bank changed a currency's multiplier inside
// the range, the newest multiplier's column comes first and the older ones follow it, each value
// as published.
std::vector<TableColumn> TableColumns(const RatesHistory& history);

// How a spreadsheet reads a CSV file without asking: Romanian ones take ';' between fields and a
// decimal comma, English ones ',' and a decimal point.
struct CsvDialect {
    char delimiter = ',';
    char decimalMark = '.';
};
// The dialect of the current language.
CsvDialect LanguageCsvDialect();

// The table as CSV in dialect: the header row "date", "EUR", "100 HUF", ..., then a row per
// fixing day, the date as yyyy-mm-dd and each value as published with dialect's decimal mark;
// lines end with CR LF, as RFC 4180 writes them. A field with the delimiter, a quote or a line
// break in it is quoted.
std::string HistoryCsv(const RatesHistory& history, CsvDialect dialect);

}  // namespace pelivar
