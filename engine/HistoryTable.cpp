/*
 * Turns a stored rates history into table columns and then into CSV text. HistoryCsv takes its
 * layout from TableColumns, writes the header from it, then walks the days and puts each cell
 * under the column with its multiplier. The columns point into the history, so it has to outlive
 * them.
 */
#include "engine/HistoryTable.h"

#include "engine/DateTime.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

std::string CsvField(const std::string& text, char delimiter)
{
    if (text.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string::npos)
        return text;
    std::string quoted = "\"";
    // A quote inside the field is doubled, so a"b is written as "a""b".
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string WithDecimalMark(std::string value, char mark)
{
    if (const std::size_t point = value.find('.'); point != std::string::npos)
        value[point] = mark;
    return value;
}

}  // namespace

std::vector<TableColumn> TableColumns(const RatesHistory& history)
{
    std::vector<TableColumn> columns;
    for (const HistoryColumn& column : history.columns) {
        const std::size_t first = columns.size();
        for (const std::optional<HistoryCell>& cell : column.cells) {
            if (!cell)
                continue;
            bool known = false;
            // Searches this currency's own columns only, from first on: HUF cells with the
            // multipliers 100, 100 and 1 give two columns, 100 HUF and then HUF.
            for (std::size_t i = first; i < columns.size(); ++i)
                known = known || columns[i].multiplier == cell->multiplier;
            if (!known)
                columns.push_back({&column, cell->multiplier, RateLabel(column.currency, cell->multiplier)});
        }
    }
    return columns;
}

CsvDialect LanguageCsvDialect()
{
    return CurrentLanguage() == Language::Romanian ? CsvDialect{';', ','} : CsvDialect{',', '.'};
}

std::string HistoryCsv(const RatesHistory& history, CsvDialect dialect)
{
    const std::vector<TableColumn> columns = TableColumns(history);
    std::string csv = "date";
    for (const TableColumn& column : columns)
        csv += dialect.delimiter + CsvField(column.header, dialect.delimiter);
    csv += "\r\n";
    for (std::size_t row = 0; row < history.dates.size(); ++row) {
        csv += IsoDateText(history.dates[row]);
        for (const TableColumn& column : columns) {
            // The delimiter is written even when the cell is empty or has another multiplier, so
            // that each row keeps as many fields as the header.
            csv += dialect.delimiter;
            const std::optional<HistoryCell>& cell = column.source->cells[row];
            if (cell && cell->multiplier == column.multiplier)
                csv += CsvField(WithDecimalMark(cell->text, dialect.decimalMark), dialect.delimiter);
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace pelivar
