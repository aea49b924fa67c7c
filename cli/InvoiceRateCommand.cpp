#include "cli/InvoiceRateCommand.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/ApplicableFixing.h"
#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/HistoryDocument.h"
#include "engine/RatesHistory.h"
#include "engine/RomanianNumber.h"
#include "cli/PassedOverText.h"
#include "cli/TerminalText.h"

namespace pelivar {

namespace {

std::string DateText(long day)
{
    return IsoDateText(static_cast<double>(day));
}

// What came from a document, with nothing that could split a line or steer the terminal.
std::string FieldText(const std::string& text)
{
    std::string field = text;
    for (char& c : field) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = '?';
    }
    return TerminalText(field);
}

std::string YearList(const std::vector<int>& years)
{
    std::string list;
    for (const int year : years)
        list += (list.empty() ? "" : ", ") + std::to_string(year);
    return list;
}

std::string Failure(const std::string& text)
{
    return "pelivar-rates: " + text + "\n";
}

}  // namespace

std::optional<long> InvoiceDay(const std::string& text, const Clock& clock)
{
    const long today = WholeDay(clock.BankNow());
    if (text == "today")
        return today;
    if (text == "tomorrow")
        return today + 1;
    return FixingDay(text);
}

CommandOutput InvoiceRateCommand(Platform& platform, const RatesEngine& engine, const InvoiceRateRequest& request,
                                 const std::function<void(const std::function<void()>& fetch)>& whileFetching)
{
    CommandOutput output;
    HistoryStore store(platform, engine);
    if (store.Folder().empty()) {
        output.status = 1;
        output.err = Failure("no rates: the program folder is unknown");
        return output;
    }

    const long firstRead = request.day - FixingDaysReadBefore;
    const long lastRead = request.day + FixingDaysReadAfter;
    if (!request.offline) {
        // No yearly document is older than the bank's first.
        const long firstYearly = WholeDay(EncodeDate(FirstYearlyDocumentYear, 1, 1));
        HistoryFetch fetch;
        whileFetching([&] {
            fetch =
                store.FetchDue(static_cast<double>(std::max(firstRead, firstYearly)), static_cast<double>(lastRead));
        });
        if (!fetch.failed.empty())
            output.err += Failure("the bank's rates of " + YearList(fetch.failed) +
                                  " could not be fetched; what was stored is used");
    }

    const RatesHistory history =
        store.Read(engine.Currencies, static_cast<double>(firstRead), static_cast<double>(lastRead));
    const ApplicableFixing found = FindApplicableFixing(request.day, history);
    output.err += PassedOverText(history);

    const std::string day = DateText(request.day);
    switch (found.answer) {
    case ApplicableFixing::Answer::Known:
        break;
    case ApplicableFixing::Answer::NotPublishedYet:
        output.status = 1;
        output.err +=
            Failure("the rate for " + day + " is not known yet: the bank's fixing of " + DateText(found.fixingDay) +
                    " is published on " + DateText(found.fixingDay) + " after 13:00");
        return output;
    case ApplicableFixing::Answer::NotStored: {
        // Without --offline the due yearly documents were fetched already: what is still missing
        // then is the newest fixing, which the daily document brings.
        const char* fetchIt = request.offline                              ? " (run without --offline to fetch it)"
                              : found.fixingDay == history.newestPublished ? " (pelivar-rates --refresh fetches it)"
                                                                           : "";
        output.status = 1;
        output.err += Failure("the rate for " + day + " is not known here: the bank's fixing of " +
                              DateText(found.fixingDay) + " is not stored yet" + fetchIt);
        return output;
    }
    case ApplicableFixing::Answer::NoStoredFixing:
        output.status = 1;
        output.err +=
            Failure("no stored fixing before " + day +
                    (DecodeDate(static_cast<double>(request.day)).year <= FirstYearlyDocumentYear
                         ? " (the bank's yearly documents begin in " + std::to_string(FirstYearlyDocumentYear) + ")"
                         : std::string()));
        return output;
    }

    const std::size_t row = static_cast<std::size_t>(
        std::find(history.dates.begin(), history.dates.end(), static_cast<double>(found.fixingDay)) -
        history.dates.begin());
    std::string lines;
    for (const HistoryColumn& column : history.columns) {
        const std::optional<HistoryCell>& cell = column.cells[row];
        if (!cell)
            continue;
        const std::string label =
            cell->multiplier == 1 ? column.currency : std::to_string(cell->multiplier) + " " + column.currency;
        const std::string value = request.decimalComma ? RomanianRateText(cell->text).value_or(cell->text) : cell->text;
        lines += FieldText(label) + "\t" + FieldText(value) + "\n";
    }
    if (lines.empty()) {
        output.status = 1;
        output.err += Failure("the bank's fixing of " + DateText(found.fixingDay) + " has no rate for " +
                              FieldText(engine.Currencies));
        return output;
    }
    output.out = "Rates for " + day + ": the bank's fixing of " + DateText(found.fixingDay) + " (applies " +
                 DateText(found.firstDay) + " to " + DateText(found.lastDay) + ")\n" + lines;
    return output;
}

}  // namespace pelivar
