/*
 * Works out which of the bank's fixings applies to a day and puts the answer into text and an exit
 * status. InvoiceDay turns the user's argument into a whole day number; InvoiceRateCommand takes
 * that day, has the store fetch what is due, then reads the answer back from the store. Nothing is
 * printed here: the answer collects in out and the complaints in err, for the caller to write.
 */
#include "cli/InvoiceRateCommand.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/HistoryDocument.h"
#include "engine/InvoiceAnswer.h"
#include "engine/LanguageForms.h"
#include "engine/RatesHistory.h"
#include "engine/RomanianNumber.h"
#include "engine/Translation.h"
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
    // Today comes from the bank's clock, so around midnight it can differ from the date where the
    // user sits. Days are plain counts, so the + 1 below needs no care at the end of a month or
    // year.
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
        output.err = Failure(Tr("no rates: the program folder is unknown"));
        return output;
    }

    if (!request.offline) {
        const DaySpan due = InvoiceDaysToFetch(request.day);
        HistoryFetch fetch;
        // The callback must have run by the time whileFetching returns: it fills the local fetch
        // by reference, and the next statement reads it. If it never ran, failed would be empty
        // and no warning given.
        whileFetching([&] { fetch = store.FetchDue(DayStart(due.first), DayStart(due.last)); });
        // A failed fetch is only a warning: status stays 0, and stored documents may still hold
        // the answer.
        if (!fetch.failed.empty())
            output.err +=
                Failure(FormatText(Tr("the bank's rates of {0} could not be fetched; what was stored is used"),
                                   {YearListText(fetch.failed)}));
    }

    const InvoiceAnswer answer = AnswerInvoiceDay(store, engine.Currencies, request.day);
    const ApplicableFixing& found = answer.fixing;
    // Added before the switch, so that the early returns below carry these warnings too.
    output.err += PassedOverText(answer.history);

    // The failures are read by a person: their dates as the language writes them.
    const std::string day = DayText(request.day);
    // Known alone goes on to the rates; the other cases return status 1 with out left empty.
    switch (found.answer) {
    case ApplicableFixing::Answer::Known:
        break;
    case ApplicableFixing::Answer::NotPublishedYet:
        output.status = 1;
        output.err += Failure(FormatText(
            Tr("the rate for {0} is not known yet: the bank's fixing of {1} is published on {1} after 13:00"),
            {day, DayText(found.fixingDay)}));
        return output;
    case ApplicableFixing::Answer::NotStored: {
        // Without --offline the due yearly documents were fetched already: what is still missing
        // then is the newest fixing, which the daily document brings.
        const char* fetchIt = request.offline                ? Tr(" (run without --offline to fetch it)")
                              : answer.dailyDocumentBringsIt ? Tr(" (pelivar-rates --refresh fetches it)")
                                                             : "";
        output.status = 1;
        output.err +=
            Failure(FormatText(Tr("the rate for {0} is not known here: the bank's fixing of {1} is not stored yet{2}"),
                               {day, DayText(found.fixingDay), fetchIt}));
        return output;
    }
    case ApplicableFixing::Answer::NoStoredFixing:
        output.status = 1;
        output.err +=
            Failure(FormatText(Tr("no stored fixing before {0}{1}"), {day, FirstYearlyDocumentNote(request.day)}));
        return output;
    }

    std::string lines;
    for (const InvoiceRate& rate : answer.rates) {
        // A value that RomanianRateText cannot convert is shown as published rather than dropped.
        const std::string value =
            request.decimalComma ? RomanianRateText(rate.published).value_or(rate.published) : rate.published;
        // The tab and the newline are joined on after the cleaning, which would turn them into
        // '?'.
        lines += TerminalFieldText(RateLabel(rate.currency, rate.multiplier)) + "\t" + TerminalFieldText(value) + "\n";
    }
    // The fixing can be known and yet hold none of the chosen currencies; a heading with no rates
    // under it would pass for a success.
    if (lines.empty()) {
        output.status = 1;
        output.err += Failure(FormatText(Tr("the bank's fixing of {0} has no rate for {1}"),
                                         {DayText(found.fixingDay), TerminalFieldText(engine.Currencies)}));
        return output;
    }
    // Without --decimal-comma the answer is for scripts: the same words in every language.
    const char* heading = "Rates for {0}: the bank's fixing of {1} (applies {2} to {3})\n";
    // Only the heading's words change with the language; its dates stay ISO in both forms. The
    // lines are appended after FormatText, so their text is never read as part of the pattern.
    output.out = FormatText(request.decimalComma ? Tr("Rates for {0}: the bank's fixing of {1} (applies {2} to {3})\n")
                                                 : heading,
                            {IsoDayText(request.day), IsoDayText(found.fixingDay), IsoDayText(found.firstDay),
                             IsoDayText(found.lastDay)}) +
                 lines;
    return output;
}

}  // namespace pelivar
