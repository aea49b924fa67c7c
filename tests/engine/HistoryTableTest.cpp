// The table of History's Export: CSV that a spreadsheet in the user's language opens, checked by
// Python's csv module with each language's dialect.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/HistoryTable.h"
#include "engine/Translation.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::Day;

// Two fixings; the bank changed HUF's multiplier between them; a made-up code with a delimiter
// and a quote in it shows the quoting.
RatesHistory TwoFixings()
{
    RatesHistory history;
    history.dates = {static_cast<double>(Day(2026, 4, 9)), static_cast<double>(Day(2026, 4, 8))};
    history.columns.push_back({"EUR", 1, "EUR", {HistoryCell{"5.0960", 5.096, 1}, HistoryCell{"5.0955", 5.0955, 1}}});
    history.columns.push_back({"HUF", 100, "100 HUF", {HistoryCell{"1.3420", 0, 100}, HistoryCell{"0.0134", 0, 1}}});
    history.columns.push_back({"X;\"Y", 1, "X;\"Y", {std::nullopt, HistoryCell{"2", 2, 1}}});
    return history;
}

TEST(HistoryTable, CsvInEachLanguagesDialect)
{
    EXPECT_EQ(HistoryCsv(TwoFixings(), {',', '.'}),
              "date,EUR,100 HUF,HUF,\"X;\"\"Y\"\r\n"
              "2026-04-09,5.0960,1.3420,,\r\n"
              "2026-04-08,5.0955,,0.0134,2\r\n");
    EXPECT_EQ(HistoryCsv(TwoFixings(), {';', ','}),
              "date;EUR;100 HUF;HUF;\"X;\"\"Y\"\r\n"
              "2026-04-09;5,0960;1,3420;;\r\n"
              "2026-04-08;5,0955;;0,0134;2\r\n");
    const Language before = CurrentLanguage();
    UseLanguage(Language::Romanian);
    EXPECT_EQ(LanguageCsvDialect().delimiter, ';');
    EXPECT_EQ(LanguageCsvDialect().decimalMark, ',');
    UseLanguage(Language::English);
    EXPECT_EQ(LanguageCsvDialect().delimiter, ',');
    EXPECT_EQ(LanguageCsvDialect().decimalMark, '.');
    UseLanguage(before);
}

#ifndef _WIN32
// What Python's csv module reads from the file, with the language's delimiter, each value turned
// into a number the way that language's spreadsheet reads it.
std::string ReadByPython(const test::TempFolder& folder, const std::string& file, char delimiter, char decimalMark)
{
    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),delimiter=sys.argv[2]))\n"
        "print(len(rows),len(rows[0]),'|'.join(rows[0]))\n"
        "for r in rows[1:]: print(r[0],' '.join(repr(float(v.replace(sys.argv[3],'.'))) if v else '-' for v in "
        "r[1:]))\n";
    test::WriteBytes(folder / "read.py", script);
    const std::string command = "python3 '" + folder / "read.py" + "' '" + file + "' '" + std::string(1, delimiter) +
                                "' '" + std::string(1, decimalMark) + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST(HistoryTable, PythonsCsvModuleReadsEachDialect)
{
    test::TempFolder folder;
    const std::string expected =
        "3 5 date|EUR|100 HUF|HUF|X;\"Y\n"
        "2026-04-09 5.096 1.342 - -\n"
        "2026-04-08 5.0955 - 0.0134 2.0\n";
    for (const CsvDialect dialect : {CsvDialect{',', '.'}, CsvDialect{';', ','}}) {
        SCOPED_TRACE(std::string(1, dialect.delimiter));
        const std::string file = folder / "rates.csv";
        test::WriteBytes(file, HistoryCsv(TwoFixings(), dialect));
        EXPECT_EQ(ReadByPython(folder, file, dialect.delimiter, dialect.decimalMark), expected);
    }
}
#endif

}  // namespace
}  // namespace pelivar
