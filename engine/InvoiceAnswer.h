#pragma once
// The rates an invoice of a day is written with: which of the bank's fixings applies to it and
// that fixing's rates, from what is stored. The Invoice rate window and the companion's
// --invoice-date word the same answer each in their own way.

#include <string>
#include <vector>

#include "engine/ApplicableFixing.h"
#include "engine/DateTime.h"
#include "engine/RatesHistory.h"

namespace pelivar {

// One rate of the applicable fixing.
struct InvoiceRate {
    std::string currency;   // "HUF"
    int multiplier = 1;     // the fixing's multiplier for it
    std::string published;  // the value as published, "1.2480"
};

struct InvoiceAnswer {
    ApplicableFixing fixing;
    // Known: the fixing's rates of the chosen currencies, in the order of history's columns.
    std::vector<InvoiceRate> rates;
    // NotStored: the missing fixing is the newest the bank can have published, which the daily
    // document brings (the due yearly documents do not).
    bool dailyDocumentBringsIt = false;
    // What was read around the day (InvoiceDaysRead).
    RatesHistory history;
};

// The days read to answer for day (whole days): FixingDaysReadBefore before it to
// FixingDaysReadAfter after it.
DaySpan InvoiceDaysRead(long day);

// The days whose due yearly documents are fetched before answering for day: those read, none
// before the bank's first yearly document.
DaySpan InvoiceDaysToFetch(long day);

// The answer for day from history, read over InvoiceDaysRead(day).
InvoiceAnswer AnswerInvoiceDay(long day, RatesHistory history);

// The same, read from the store for the chosen currencies; the store's clock says which
// fixing the bank can have published. Never fetches. Inline: a program that reads no store
// (the tray program reads through its HistorySource) links no store for it.
inline InvoiceAnswer AnswerInvoiceDay(const HistoryStore& store, const std::string& currencies, long day)
{
    const DaySpan read = InvoiceDaysRead(day);
    return AnswerInvoiceDay(day, store.Read(currencies, DayStart(read.first), DayStart(read.last)));
}

// " (the bank's yearly documents begin in 2005)" for a day of that year or before, where no
// fixing was found: nothing older is to be had. "" for a later day.
std::string FirstYearlyDocumentNote(long day);

}  // namespace pelivar
