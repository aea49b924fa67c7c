#pragma once
// The words of the tray program's notices, its tooltip's body and its top-bar label, in the
// user's language (numbers and dates through LanguageForms.h).

#include <string>
#include <vector>

#include "engine/Notices.h"

namespace pelivar {

// The stored fixing as the reader gave it: date "2027-01-04" and its text's lines
// ("  1 EUR= 5.0960"); nullopt when the date does not read.
std::optional<StoredFixing> FixingOfRates(const std::string& date, const std::string& text);

// "Mon 4 Jan 2027" / "lun 4 ian 2027".
std::string ShortDayText(DayNumber day);
// "5 Jan" / "5 ian".
std::string DayAndMonthText(DayNumber day);
// "BNR rates of Mon 4 Jan 2027".
std::string FixingTitle(DayNumber fixingDay);
// "for invoices from 5 Jan": the fixing applies from the day after it.
std::string InvoicesFromText(DayNumber fixingDay);
// "EUR 5,0960 ▲ +0,0012 (+0,02 %)"; without the change when there is no previous rate.
std::string RateLine(const FixingRate& rate, const FixingRate* previous);

// A new fixing's notice: one line per rate with its change from previous, the thresholds it
// crossed, the invoices it is for.
Notice FixingNotice(const StoredFixing& fixing, const std::vector<FixingRate>& previous,
                    const std::vector<Threshold>& crossed);
// The quiet notice that the fixing of day did not come.
Notice MissingFixingNotice(DayNumber day);

// The tooltip's body: the fixing's title, its rates, the invoices it is for, and when stale the
// line that says since when (StaleText).
std::string TooltipBody(const StoredFixing& fixing, bool stale);
// "Not up to date: the bank's fixing of Tue 5 Jan 2027 is not stored yet", for a stored fixingDay.
std::string StaleText(DayNumber storedDay);
// "EUR 5,0960": the rate shown beside the icon; "" when the fixing lacks the currency.
std::string TopBarLabel(const StoredFixing& fixing, const std::string& currency);

}  // namespace pelivar
