/*
 * Finds which fixing an invoice day uses and copies out its rates. The history is read over
 * InvoiceDaysRead, which InvoiceDaysToFetch narrows for fetching, and goes to AnswerInvoiceDay,
 * which lets FindApplicableFixing decide and fills the rates only for a Known answer.
 */
#include "engine/InvoiceAnswer.h"

#include <algorithm>
#include <utility>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/Translation.h"

namespace pelivar {

DaySpan InvoiceDaysRead(long day)
{
    return {day - FixingDaysReadBefore, day + FixingDaysReadAfter};
}

DaySpan InvoiceDaysToFetch(long day)
{
    const DaySpan read = InvoiceDaysRead(day);
    return {NotBeforeFirstYearlyDocument(read.first), read.last};
}

InvoiceAnswer AnswerInvoiceDay(long day, RatesHistory history)
{
    InvoiceAnswer answer;
    answer.fixing = FindApplicableFixing(day, history);
    const long fixingDay = answer.fixing.fixingDay;
    switch (answer.fixing.answer) {
    case ApplicableFixing::Answer::Known: {
        const auto row = std::find(history.dates.begin(), history.dates.end(), DayStart(fixingDay));
        // Each column's cells run parallel to dates, so one index serves them all; Known has to
        // mean that fixingDay has a row there.
        const std::size_t index = static_cast<std::size_t>(row - history.dates.begin());
        for (const HistoryColumn& column : history.columns) {
            // A currency with no value that day is left out of the rates.
            if (const std::optional<HistoryCell>& cell = column.cells[index])
                answer.rates.push_back({column.currency, cell->multiplier, cell->text});
        }
        break;
    }
    case ApplicableFixing::Answer::NotStored:
        answer.dailyDocumentBringsIt = fixingDay == history.newestPublished;
        break;
    case ApplicableFixing::Answer::NotPublishedYet:
    case ApplicableFixing::Answer::NoStoredFixing:
        break;
    }
    // Moved last, because the code above still reads history.
    answer.history = std::move(history);
    return answer;
}

std::string FirstYearlyDocumentNote(long day)
{
    return DecodeDay(day).year <= FirstYearlyDocumentYear
               ? FormatText(Tr(" (the bank's yearly documents begin in {0})"),
                            {std::to_string(FirstYearlyDocumentYear)})
               : "";
}

}  // namespace pelivar
