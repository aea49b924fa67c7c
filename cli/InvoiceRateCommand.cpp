#include "cli/InvoiceRateCommand.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/HistoryDocument.h"
#include "engine/InvoiceAnswer.h"
#include "engine/RatesHistory.h"
#include "engine/RomanianNumber.h"
#include "cli/PassedOverText.h"
#include "cli/TerminalText.h"

namespace pelivar {

namespace {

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

    if (!request.offline) {
        const DaySpan due = InvoiceDaysToFetch(request.day);
        HistoryFetch fetch;
        whileFetching([&] { fetch = store.FetchDue(DayStart(due.first), DayStart(due.last)); });
        if (!fetch.failed.empty())
            output.err += Failure("the bank's rates of " + YearListText(fetch.failed) +
                                  " could not be fetched; what was stored is used");
    }

    const InvoiceAnswer answer = AnswerInvoiceDay(store, engine.Currencies, request.day);
    const ApplicableFixing& found = answer.fixing;
    output.err += PassedOverText(answer.history);

    const std::string day = IsoDayText(request.day);
    switch (found.answer) {
    case ApplicableFixing::Answer::Known:
        break;
    case ApplicableFixing::Answer::NotPublishedYet:
        output.status = 1;
        output.err +=
            Failure("the rate for " + day + " is not known yet: the bank's fixing of " + IsoDayText(found.fixingDay) +
                    " is published on " + IsoDayText(found.fixingDay) + " after 13:00");
        return output;
    case ApplicableFixing::Answer::NotStored: {
        // Without --offline the due yearly documents were fetched already: what is still missing
        // then is the newest fixing, which the daily document brings.
        const char* fetchIt = request.offline                ? " (run without --offline to fetch it)"
                              : answer.dailyDocumentBringsIt ? " (pelivar-rates --refresh fetches it)"
                                                             : "";
        output.status = 1;
        output.err += Failure("the rate for " + day + " is not known here: the bank's fixing of " +
                              IsoDayText(found.fixingDay) + " is not stored yet" + fetchIt);
        return output;
    }
    case ApplicableFixing::Answer::NoStoredFixing:
        output.status = 1;
        output.err += Failure("no stored fixing before " + day + FirstYearlyDocumentNote(request.day));
        return output;
    }

    std::string lines;
    for (const InvoiceRate& rate : answer.rates) {
        const std::string value =
            request.decimalComma ? RomanianRateText(rate.published).value_or(rate.published) : rate.published;
        lines += TerminalFieldText(RateLabel(rate.currency, rate.multiplier)) + "\t" + TerminalFieldText(value) + "\n";
    }
    if (lines.empty()) {
        output.status = 1;
        output.err += Failure("the bank's fixing of " + IsoDayText(found.fixingDay) + " has no rate for " +
                              TerminalFieldText(engine.Currencies));
        return output;
    }
    output.out = "Rates for " + day + ": the bank's fixing of " + IsoDayText(found.fixingDay) + " (applies " +
                 IsoDayText(found.firstDay) + " to " + IsoDayText(found.lastDay) + ")\n" + lines;
    return output;
}

}  // namespace pelivar
