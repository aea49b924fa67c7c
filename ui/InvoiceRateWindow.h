#pragma once
// The Invoice rate window: for an invoice's date, the bank's fixing that applies to it by the rule
// chosen (the invoice rule, the day's own fixing, the month-end one) and the days it covers, each
// chosen currency's rate (in the order the user chose them) with a button that copies it in
// Romanian form, and a converter to and from RON at those rates with the VAT in lei and a button
// that copies the answer as a sentence. It opens at once with what is
// stored; the yearly documents that are due are fetched on a worker thread and the window fills in when they are back.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InvoiceAnswer.h"
#include "engine/RateRule.h"
#include "engine/RomanianNumber.h"
#include "ui/BackgroundFetch.h"
#include "ui/history/HistorySource.h"
#include "engine/Platform.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The VAT rate the window starts with (the "vat" setting) and what keeps one the user typed.
struct VatRateSetting {
    std::string rate = "21";
    // Called with a rate that reads, when it differs from the one kept; may throw (a write error).
    std::function<void(const std::string& rate)> save;
};

class InvoiceRateWindow {
public:
    // Creates the window, hidden. The source and the clock (the bank's: its BankNow gives
    // today's date) must outlive it.
    InvoiceRateWindow(Toolkit& toolkit, HistorySource& source, const Clock& clock, VatRateSetting vat = {});
    InvoiceRateWindow(const InvoiceRateWindow&) = delete;
    InvoiceRateWindow& operator=(const InvoiceRateWindow&) = delete;

    // Shows the window for today's invoices (a shown one keeps its date) and fetches what is due.
    void Open();
    // Shows the rates for another invoice date.
    void ChooseDay(long day);

    long Day() const { return m_day; }
    // Shows the rates by another rule.
    void ChooseRule(RateRule rule);
    RateRule Rule() const { return m_rule; }
    // What the window says about the fixing, the rates it shows ("EUR" and "5,0960"; a chosen
    // currency the fixing lacks as "BGN" and "BGN: no fixing since 2025-12-31"), the converter's
    // two lines and the fetch's status.
    const std::string& FixingText() const { return m_fixingText; }
    struct ShownRate {
        std::string label;    // "EUR", "100 HUF"
        std::string value;    // "5,0960", or "" for a currency the fixing lacks
        std::string missing;  // "BGN: no fixing since 2025-12-31" for one it lacks
    };
    const std::vector<ShownRate>& Rates() const { return m_shown; }
    const std::string& ToRonText() const { return m_toRonText; }
    const std::string& FromRonText() const { return m_fromRonText; }
    // "VAT 21 %: 1.070,16 lei" and "Total with VAT: 6.166,16 lei", or a hint and "".
    const std::string& VatText() const { return m_vatText; }
    const std::string& TotalText() const { return m_totalText; }
    // What Copy as text copies: the conversion as a sentence, "" when there is none.
    const std::string& Sentence() const { return m_sentence; }
    // Said when the fixing shown is older than the calendar explains: stored fixings are missing.
    const std::string& StaleText() const { return m_staleText; }
    const std::string& Status() const { return m_status; }

private:
    // A rate's label, value and Copy button; a currency the fixing lacks has its line alone.
    struct RateRow {
        std::unique_ptr<Label> label;
        std::unique_ptr<Label> value;
        std::unique_ptr<FormButton> copy;
    };

    void Load();
    // The rows for the rates of m_rates, in the user's order, and for the chosen codes the
    // fixing of m_fixingDay lacks.
    void ShowRates(const RatesHistory& history);
    // The newest stored fixing of currency on or before day, from history or older years.
    std::optional<long> NewestFixingOf(const std::string& currency, long day, const RatesHistory& history);
    void Copy(std::size_t row);
    std::string FailureText() const;
    void StartFetch();
    std::optional<BackgroundFetch<HistoryFetch>::Job> BeginFetch();
    void FetchDone(bool ok);
    void Convert();
    // The VAT lines for the amount in lei; keeps a new rate that reads.
    void WorkOutVat(const std::optional<ExactDecimal>& amount, const InvoiceRate* rate);
    std::string KnownFixingText(const ApplicableFixing& found) const;
    void Layout();
    Size Measure(DialogControl control, const std::string& text) const;
    // Runs an event handler; what it throws ends it and goes to the error report.
    void Handle(const std::function<void()>& handler);
    long BankToday() const;

    Toolkit& m_toolkit;
    HistorySource& m_source;
    const Clock& m_clock;
    std::unique_ptr<FormWindow> m_window;
    std::unique_ptr<Label> m_dateLabel;
    std::unique_ptr<FormDateField> m_date;
    std::unique_ptr<FormButton> m_today;
    std::unique_ptr<FormButton> m_tomorrow;
    std::unique_ptr<Label> m_ruleLabel;
    std::unique_ptr<FormChoice> m_ruleChoice;
    std::unique_ptr<Label> m_fixing;
    std::unique_ptr<Label> m_stale;
    std::vector<RateRow> m_rows;
    std::unique_ptr<Label> m_amountLabel;
    std::unique_ptr<FormEdit> m_amount;
    std::unique_ptr<Label> m_amountHint;
    std::unique_ptr<FormChoice> m_currency;
    std::unique_ptr<Label> m_toRon;
    std::unique_ptr<Label> m_fromRon;
    std::unique_ptr<Label> m_vatLabel;
    std::unique_ptr<FormEdit> m_vat;
    std::unique_ptr<Label> m_vatPercent;
    std::unique_ptr<Label> m_vatLine;
    std::unique_ptr<Label> m_totalLine;
    std::unique_ptr<FormButton> m_copySentence;
    std::unique_ptr<Label> m_statusText;
    std::unique_ptr<Timer> m_copied;  // how long a Copy button says "Copied"

    long m_day = 0;
    RateRule m_rule = RateRule::Invoice;
    VatRateSetting m_vatSetting;
    std::vector<InvoiceRate> m_rates;
    std::vector<std::string> m_codes;  // the converter's currencies, as its items
    std::vector<ShownRate> m_shown;
    std::string m_fixingText;
    std::string m_toRonText;
    std::string m_fromRonText;
    std::string m_vatText;
    std::string m_totalText;
    std::string m_sentence;
    std::string m_staleText;
    std::string m_status;
    long m_fixingDay = 0;  // the fixing shown, 0 for none
    // Each year's stored fixing days per currency (newest first), read for the currencies a
    // fixing lacks; forgotten when a fetch may have changed the store.
    std::map<int, std::map<std::string, std::vector<long>>> m_fixingsInYear;
    // The window keeps the size of its largest answer, so that nothing moves under the pointer.
    std::size_t m_reservedRows = 0;
    Size m_reserved;
    // Its end after the window is gone changes nothing.
    BackgroundFetch<HistoryFetch> m_fetch{
        m_toolkit, [this](const std::optional<HistoryFetch>& fetch) { FetchDone(fetch && fetch->failed.empty()); }};
};

}  // namespace pelivar
