#include "ui/InvoiceRateWindow.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "ui/ReportErrors.h"
#include "ui/RowLayout.h"
#include "engine/RomanianNumber.h"

namespace pelivar {

namespace {

const char* const DefaultAmount = "1.000";

std::string DateText(long day)
{
    return IsoDateText(static_cast<double>(day));
}

// A date the field holds; an impossible one (a back end's fault) counts as day 0.
long DayOf(CalendarDay date)
{
    return IsValidDate(date.year, date.month, date.day) ? WholeDay(EncodeDate(date.year, date.month, date.day)) : 0;
}

std::string RateLabel(const std::string& currency, int multiplier)
{
    return multiplier == 1 ? currency : std::to_string(multiplier) + " " + currency;
}

}  // namespace

InvoiceRateWindow::InvoiceRateWindow(Toolkit& toolkit, HistorySource& source, const Clock& clock)
    : m_toolkit(toolkit), m_source(source), m_clock(clock), m_alive(std::make_shared<InvoiceRateWindow*>(this))
{
    m_window = m_toolkit.CreateFormWindow();
    m_dateLabel = m_window->CreateText();
    m_dateLabel->SetText("Invoice date:");
    m_date = m_window->CreateDateField();
    m_date->SetOnChange([this] { Handle([this] { ChooseDay(DayOf(m_date->Date())); }); });
    m_today = m_window->CreateButton();
    m_today->SetText("Today");
    m_today->SetOnClick([this] { Handle([this] { ChooseDay(BankToday()); }); });
    m_tomorrow = m_window->CreateButton();
    m_tomorrow->SetText("Tomorrow");
    m_tomorrow->SetOnClick([this] { Handle([this] { ChooseDay(BankToday() + 1); }); });
    m_fixing = m_window->CreateText();
    m_amountLabel = m_window->CreateText();
    m_amountLabel->SetText("Amount:");
    m_amount = m_window->CreateEdit();
    m_amount->SetText(DefaultAmount);
    m_amount->SetOnEdit([this] { Handle([this] { Convert(); }); });
    m_currency = m_window->CreateChoice();
    m_currency->SetOnChange([this] { Handle([this] { Convert(); }); });
    m_toRon = m_window->CreateText();
    m_fromRon = m_window->CreateText();
    m_statusText = m_window->CreateText();
}

long InvoiceRateWindow::BankToday() const
{
    return WholeDay(m_clock.BankNow());
}

void InvoiceRateWindow::Open()
{
    m_window->SetTitle(m_toolkit.Title() + " - Invoice rate");
    if (!m_window->Visible())
        m_day = BankToday();
    Load();
    m_window->Show();
    StartFetch();
}

void InvoiceRateWindow::ChooseDay(long day)
{
    const bool same = day == m_day;
    m_day = day;
    if (same && DayOf(m_date->Date()) == day)
        return;
    Load();
    StartFetch();
}

void InvoiceRateWindow::Load()
{
    const CalendarDate date = DecodeDate(static_cast<double>(m_day));
    m_date->SetDate({date.year, date.month, date.day});
    const RatesHistory history = m_source.Stored(static_cast<double>(m_day - FixingDaysReadBefore),
                                                 static_cast<double>(m_day + FixingDaysReadAfter));
    const ApplicableFixing found = FindApplicableFixing(m_day, history);

    m_rates.clear();
    switch (found.answer) {
    case ApplicableFixing::Answer::Known: {
        m_fixingText = "The bank's fixing of " + DateText(found.fixingDay) + ", for " + DateText(found.firstDay) +
                       " to " + DateText(found.lastDay);
        const std::size_t row = static_cast<std::size_t>(
            std::find(history.dates.begin(), history.dates.end(), static_cast<double>(found.fixingDay)) -
            history.dates.begin());
        for (const HistoryColumn& column : history.columns) {
            if (const std::optional<HistoryCell>& cell = column.cells[row])
                m_rates.push_back({column.currency, cell->multiplier, cell->text});
        }
        break;
    }
    case ApplicableFixing::Answer::NotPublishedYet:
        m_fixingText = "Not known yet: the bank publishes it on " + DateText(found.fixingDay) + " after 13:00";
        break;
    case ApplicableFixing::Answer::NotStored:
        // The window's own fetch brings the yearly documents that are due; the newest fixing
        // comes with the daily document.
        m_fixingText = "Not known here: the bank's fixing of " + DateText(found.fixingDay) + " is not stored yet" +
                       (found.fixingDay == history.newestPublished ? " (Refresh fetches it)" : "");
        break;
    case ApplicableFixing::Answer::NoStoredFixing:
        m_fixingText = "No stored fixing before " + DateText(m_day);
        break;
    }
    m_fixing->SetText(m_fixingText);

    // One row per rate; the rows are made afresh, as their number changes with the day.
    m_rows.clear();
    m_shown.clear();
    std::vector<std::string> codes;
    for (const Rate& rate : m_rates) {
        ShownRate shown{RateLabel(rate.currency, rate.multiplier),
                        RomanianRateText(rate.published).value_or(rate.published)};
        RateRow row{m_window->CreateText(), m_window->CreateText(), m_window->CreateButton()};
        row.label->SetText(shown.label);
        row.value->SetText(shown.value);
        row.copy->SetText("Copy");
        row.copy->SetOnClick([this, value = shown.value] { Handle([this, value] { m_toolkit.CopyText(value); }); });
        m_rows.push_back(std::move(row));
        m_shown.push_back(std::move(shown));
        codes.push_back(rate.currency);
    }

    // The converter keeps its currency while the new day has it.
    const int chosen = m_currency->Chosen();
    std::string previous;
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < m_codes.size())
        previous = m_codes[static_cast<std::size_t>(chosen)];
    m_codes = codes;
    m_currency->SetItems(codes);
    const auto kept = std::find(codes.begin(), codes.end(), previous);
    if (kept != codes.end())
        m_currency->Choose(static_cast<int>(kept - codes.begin()));
    Convert();
}

void InvoiceRateWindow::Convert()
{
    const int chosen = m_currency->Chosen();
    const std::string typed = m_amount->Text();
    const std::optional<ExactDecimal> amount = ParseAmount(typed);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= m_rates.size()) {
        m_toRonText.clear();
        m_fromRonText.clear();
    } else if (!amount) {
        const bool negative = typed.find('-') != std::string::npos;
        m_toRonText = negative ? "Amounts are never negative." : "Type an amount, like 1.000,50.";
        m_fromRonText.clear();
    } else {
        const Rate& rate = m_rates[static_cast<std::size_t>(chosen)];
        const std::optional<ExactDecimal> value = ParsePublishedValue(rate.published);
        const std::string shownAmount = RomanianAmountText(*amount);
        const std::optional<std::string> ron =
            value ? pelivar::ToRonText(*amount, *value, rate.multiplier) : std::nullopt;
        const std::optional<std::string> back =
            value ? pelivar::FromRonText(*amount, *value, rate.multiplier) : std::nullopt;
        m_toRonText = ron ? shownAmount + " " + rate.currency + " = " + *ron + " RON" : "";
        m_fromRonText = back ? shownAmount + " RON = " + *back + " " + rate.currency : "";
    }
    m_toRon->SetText(m_toRonText);
    m_fromRon->SetText(m_fromRonText);
    Layout();
}

void InvoiceRateWindow::Layout()
{
    const int dpi = std::max(96, m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi);
    const int indent = 16 * dpi / 96;
    const Size lineHeight = Measure(DialogControl::Label, "0");
    RowLayout layout(12 * dpi / 96, 8 * dpi / 96);

    std::vector<Rect> row =
        layout.Row({Measure(DialogControl::Label, "Invoice date:"), Measure(DialogControl::DatePicker, ""),
                    Measure(DialogControl::Button, "Today"), Measure(DialogControl::Button, "Tomorrow")});
    m_dateLabel->SetBounds(row[0]);
    m_date->SetBounds(row[1]);
    m_today->SetBounds(row[2]);
    m_tomorrow->SetBounds(row[3]);
    m_fixing->SetBounds(layout.Row({Measure(DialogControl::Label, m_fixingText)})[0]);

    // The rates in columns: label, value (lined up on its right edge), Copy.
    int labelWidth = 0;
    int valueWidth = 0;
    for (const ShownRate& shown : m_shown) {
        labelWidth = std::max(labelWidth, Measure(DialogControl::Label, shown.label).width);
        valueWidth = std::max(valueWidth, Measure(DialogControl::Label, shown.value).width);
    }
    const int valueRight = 12 * dpi / 96 + indent + labelWidth + 8 * dpi / 96 + valueWidth;
    const Size copySize = Measure(DialogControl::Button, "Copy");
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Size valueSize = Measure(DialogControl::Label, m_shown[i].value);
        row = layout.Row({Measure(DialogControl::Label, m_shown[i].label), valueSize, copySize},
                         {12 * dpi / 96 + indent, valueRight - valueSize.width, valueRight + indent});
        m_rows[i].label->SetBounds(row[0]);
        m_rows[i].value->SetBounds(row[1]);
        m_rows[i].copy->SetBounds(row[2]);
    }

    layout.Skip(8 * dpi / 96);
    std::string widestCode = "XXX";
    for (const std::string& code : m_codes)
        widestCode = code.size() > widestCode.size() ? code : widestCode;
    row = layout.Row({Measure(DialogControl::Label, "Amount:"), Measure(DialogControl::EditBox, "000.000.000.000,00"),
                      Measure(DialogControl::ChoiceBox, widestCode)});
    m_amountLabel->SetBounds(row[0]);
    m_amount->SetBounds(row[1]);
    m_currency->SetBounds(row[2]);
    for (const auto& [text, caption] :
         {std::pair{m_toRon.get(), &m_toRonText}, std::pair{m_fromRon.get(), &m_fromRonText},
          std::pair{m_statusText.get(), &m_status}}) {
        Size size = Measure(DialogControl::Label, *caption);
        size.height = std::max(size.height, lineHeight.height);
        text->SetBounds(layout.Row({size})[0]);
    }

    const Size client = layout.Client();
    m_window->SetClientSize({std::max(client.width, 360 * dpi / 96), client.height});
}

Size InvoiceRateWindow::Measure(DialogControl control, const std::string& text) const
{
    return m_toolkit.MeasureControl(control, text, nullptr);
}

void InvoiceRateWindow::StartFetch()
{
    // One fetch at a time; a day chosen meanwhile is fetched when it is back.
    if (m_fetching) {
        m_fetchAgain = true;
        return;
    }
    // Nothing older than the bank's first yearly document is ever fetched.
    const long firstYearly = WholeDay(EncodeDate(FirstYearlyDocumentYear, 1, 1));
    const long first = std::max(m_day - FixingDaysReadBefore, firstYearly);
    const long last = std::min(m_day + FixingDaysReadAfter, BankToday());
    if (first > last)
        return;
    m_fetching = true;
    m_fetchAgain = false;
    m_status = FetchingNewestRatesText;
    m_statusText->SetText(m_status);
    Layout();

    auto job = m_source.FetchJob(static_cast<double>(first), static_cast<double>(last));
    auto ok = std::make_shared<bool>(false);
    std::weak_ptr<InvoiceRateWindow*> alive = m_alive;
    m_toolkit.RunInBackground(
        [job = std::move(job), ok] {
            try {
                *ok = job().failed.empty();
            } catch (...) {
                *ok = false;
            }
        },
        [alive, ok] {
            if (const std::shared_ptr<InvoiceRateWindow*> window = alive.lock())
                (*window)->Handle([&] { (*window)->FetchDone(*ok); });
        });
}

void InvoiceRateWindow::FetchDone(bool ok)
{
    m_fetching = false;
    m_status = ok ? "" : FetchFailedShowingStoredText;
    m_statusText->SetText(m_status);
    Load();
    if (m_fetchAgain)
        StartFetch();
}

void InvoiceRateWindow::Handle(const std::function<void()>& handler)
{
    RunReportingErrors(m_toolkit, handler);
}

}  // namespace pelivar
