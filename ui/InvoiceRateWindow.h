#pragma once
// The Invoice rate window: for an invoice's date, the bank's fixing that applies to it and the
// days it covers, each chosen currency's rate with a button that copies it in Romanian form,
// and a converter to and from RON at those rates. It opens at once with what is stored; the
// yearly documents that are due are fetched on a worker thread and the window fills in when
// they are back.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ApplicableFixing.h"
#include "ui/history/HistorySource.h"
#include "engine/Platform.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class InvoiceRateWindow {
public:
    // Creates the window, hidden. The source and the clock (the bank's: its BankNow gives
    // today's date) must outlive it.
    InvoiceRateWindow(Toolkit& toolkit, HistorySource& source, const Clock& clock);
    InvoiceRateWindow(const InvoiceRateWindow&) = delete;
    InvoiceRateWindow& operator=(const InvoiceRateWindow&) = delete;

    // Shows the window for today's invoices (a shown one keeps its date) and fetches what is due.
    void Open();
    // Shows the rates for another invoice date.
    void ChooseDay(long day);

    long Day() const { return m_day; }
    // What the window says about the fixing, the rates it shows ("EUR" and "5,0960"), the
    // converter's two lines and the fetch's status.
    const std::string& FixingText() const { return m_fixingText; }
    struct ShownRate {
        std::string label;  // "EUR", "100 HUF"
        std::string value;  // "5,0960"
    };
    const std::vector<ShownRate>& Rates() const { return m_shown; }
    const std::string& ToRonText() const { return m_toRonText; }
    const std::string& FromRonText() const { return m_fromRonText; }
    const std::string& Status() const { return m_status; }

private:
    struct RateRow {
        std::unique_ptr<FormText> label;
        std::unique_ptr<FormText> value;
        std::unique_ptr<FormButton> copy;
    };
    struct Rate {
        std::string currency;
        int multiplier = 1;
        std::string published;  // "5.0960"
    };

    void Load();
    void StartFetch();
    void FetchDone(bool ok);
    void Convert();
    void Layout();
    Size Measure(DialogControl control, const std::string& text) const;
    // Runs an event handler; what it throws ends it and goes to the error report.
    void Handle(const std::function<void()>& handler);
    long BankToday() const;

    Toolkit& m_toolkit;
    HistorySource& m_source;
    const Clock& m_clock;
    std::unique_ptr<FormWindow> m_window;
    std::unique_ptr<FormText> m_dateLabel;
    std::unique_ptr<FormDateField> m_date;
    std::unique_ptr<FormButton> m_today;
    std::unique_ptr<FormButton> m_tomorrow;
    std::unique_ptr<FormText> m_fixing;
    std::vector<RateRow> m_rows;
    std::unique_ptr<FormText> m_amountLabel;
    std::unique_ptr<FormEdit> m_amount;
    std::unique_ptr<FormChoice> m_currency;
    std::unique_ptr<FormText> m_toRon;
    std::unique_ptr<FormText> m_fromRon;
    std::unique_ptr<FormText> m_statusText;

    long m_day = 0;
    std::vector<Rate> m_rates;
    std::vector<std::string> m_codes;  // the converter's currencies, as its items
    std::vector<ShownRate> m_shown;
    std::string m_fixingText;
    std::string m_toRonText;
    std::string m_fromRonText;
    std::string m_status;
    bool m_fetching = false;
    bool m_fetchAgain = false;
    // Lives as long as the window; a fetch that ends after it is gone changes nothing.
    std::shared_ptr<InvoiceRateWindow*> m_alive;
};

}  // namespace pelivar
