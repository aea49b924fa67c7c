/*
 * Answers, for one invoice date, which fixing of the bank applies, lists the rates with a Copy
 * button beside each value, and converts an amount to and from RON. A new date goes through
 * ChooseDay to Load, which works out the answer from the stored fixings; ShowRates then builds the
 * rows, Convert fills the converter's two lines and Layout places everything. StartFetch asks for
 * the days that are due, and FetchDone runs Load again on what is stored by then. These steps hand
 * the answer on through m_day, m_rates, m_codes, m_shown and m_fixingDay, so their order inside
 * Load matters.
 */
#include "ui/InvoiceRateWindow.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/Translation.h"
#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/LanguageForms.h"
#include "ui/ReportErrors.h"
#include "ui/RowLayout.h"
#include "engine/RomanianNumber.h"

namespace pelivar {

namespace {

const char* const DefaultAmount = "1.000";
constexpr int CopiedMilliseconds = 1500;

const char* AmountHint()
{
    return Tr("A comma marks the decimals; points only group thousands: 1.000,50");
}

const char* CopyText()
{
    return Tr("Copy");
}

const char* CopiedText()
{
    return Tr("Copied");
}

// What the window says when the bank's fixing of a day is not stored; dailyBringsIt when
// Refresh fetches it.
std::string NotStoredText(const std::string& fixingDay, bool dailyBringsIt)
{
    return FormatText(Tr("Not known here: the bank's fixing of {0} is not stored yet"), {fixingDay}) +
           (dailyBringsIt ? Tr(" (Refresh fetches it)") : "");
}

// The widest line about the fixing, so that the window is as wide for every answer.
std::string WidestFixingText()
{
    return NotStoredText("2026-12-31", true);
}

// The currency codes of the setting, in its order, each once: its runs of three capitals.
std::vector<std::string> SettingCodes(const std::string& setting)
{
    // Runs of any length but three are skipped whole, so "EUR,HUFF USD EUR" gives EUR and USD.
    // Where no capital stands at i, end equals i and the run is empty; i then steps on by one, or
    // the loop would stay there.
    std::vector<std::string> codes;
    std::size_t i = 0;
    while (i < setting.size()) {
        std::size_t end = i;
        while (end < setting.size() && setting[end] >= 'A' && setting[end] <= 'Z')
            ++end;
        const std::string run = setting.substr(i, end - i);
        if (run.size() == 3 && std::find(codes.begin(), codes.end(), run) == codes.end())
            codes.push_back(run);
        i = end == i ? i + 1 : end;
    }
    return codes;
}

// A date the field holds; an impossible one (a back end's fault) counts as day 0.
long DayOf(CalendarDate date)
{
    return IsValidDate(date.year, date.month, date.day) ? WholeDay(EncodeDate(date.year, date.month, date.day)) : 0;
}

}  // namespace

InvoiceRateWindow::InvoiceRateWindow(Toolkit& toolkit, HistorySource& source, const Clock& clock)
    : m_toolkit(toolkit), m_source(source), m_clock(clock)
{
    m_window = m_toolkit.CreateFormWindow();
    m_dateLabel = m_window->CreateLabel();
    m_dateLabel->SetCaption(Tr("Invoice date:"));
    m_date = m_window->CreateDateField();
    // The outer lambda is what the field calls; the inner one is the work, run by Handle so that
    // an exception ends in the error report instead of going up into the toolkit. The other
    // handlers set here have the same shape.
    m_date->SetOnChange([this] { Handle([this] { ChooseDay(DayOf(m_date->Date())); }); });
    m_today = m_window->CreateButton();
    m_today->SetText(Tr("Today"));
    // The bank's day is asked for at the click, not when the window is made, so a window left open
    // past midnight still goes to the right day.
    m_today->SetOnClick([this] { Handle([this] { ChooseDay(BankToday()); }); });
    m_tomorrow = m_window->CreateButton();
    m_tomorrow->SetText(Tr("Tomorrow"));
    m_tomorrow->SetOnClick([this] { Handle([this] { ChooseDay(BankToday() + 1); }); });
    m_fixing = m_window->CreateLabel();
    m_amountLabel = m_window->CreateLabel();
    m_amountLabel->SetCaption(Tr("Amount:"));
    m_amount = m_window->CreateEdit();
    m_amount->SetText(DefaultAmount);
    m_amount->SetOnEdit([this] { Handle([this] { Convert(); }); });
    m_currency = m_window->CreateChoice();
    m_currency->SetOnChange([this] { Handle([this] { Convert(); }); });
    m_amountHint = m_window->CreateLabel();
    m_amountHint->SetCaption(AmountHint());
    m_toRon = m_window->CreateLabel();
    m_fromRon = m_window->CreateLabel();
    m_statusText = m_window->CreateLabel();
    m_copied = m_toolkit.CreateTimer("copied");
    m_copied->SetInterval(CopiedMilliseconds);
    // The tick turns its own timer off, so it acts once per Copy. It resets the buttons of all
    // rows without knowing which one was pressed; rows for a missing currency have no button and
    // are passed over.
    m_copied->SetOnTick([this] {
        Handle([this] {
            m_copied->SetEnabled(false);
            for (RateRow& row : m_rows) {
                if (row.copy)
                    row.copy->SetText(CopyText());
            }
        });
    });
}

long InvoiceRateWindow::BankToday() const
{
    return WholeDay(m_clock.BankNow());
}

void InvoiceRateWindow::Open()
{
    m_window->SetTitle(m_toolkit.Title() + Tr(" - Invoice rate"));
    if (!m_window->Visible())
        m_day = BankToday();
    // Loading before Show gives the window its texts and size from the stored fixings before it
    // appears. The fetch starts last, so the window doesn't wait for it.
    Load();
    m_window->Show();
    StartFetch();
}

void InvoiceRateWindow::ChooseDay(long day)
{
    // The day alone doesn't decide: when m_day is unchanged but the field shows another date, Load
    // still runs and writes the day back into the field. When both agree there is nothing to
    // reload or fetch.
    const bool same = day == m_day;
    m_day = day;
    if (same && DayOf(m_date->Date()) == day)
        return;
    Load();
    StartFetch();
}

void InvoiceRateWindow::Load()
{
    const CalendarDate date = DecodeDay(m_day);
    m_date->SetDate({date.year, date.month, date.day});
    const DaySpan read = InvoiceDaysRead(m_day);
    InvoiceAnswer answer = AnswerInvoiceDay(m_day, m_source.Stored(DayStart(read.first), DayStart(read.last)));
    const ApplicableFixing& found = answer.fixing;

    // This moves the rates out and leaves the rest of answer whole: found still refers to its
    // fixing, and its history is passed to ShowRates below.
    m_rates = std::move(answer.rates);
    // Stays 0 unless the answer is Known. ShowRates looks for missing currencies, and FailureText
    // names a stored fixing, just when it isn't 0, so it has to be settled before either runs.
    m_fixingDay = 0;
    switch (found.answer) {
    case ApplicableFixing::Answer::Known:
        m_fixingText = FormatText(Tr("The bank's fixing of {0}, for {1} to {2}"),
                                  {DayText(found.fixingDay), DayText(found.firstDay), DayText(found.lastDay)});
        m_fixingDay = found.fixingDay;
        break;
    case ApplicableFixing::Answer::NotPublishedYet:
        m_fixingText =
            FormatText(Tr("Not known yet: the bank publishes it on {0} after 13:00"), {DayText(found.fixingDay)});
        break;
    case ApplicableFixing::Answer::NotStored:
        // The window's own fetch brings the yearly documents that are due; the newest fixing
        // comes with the daily document.
        m_fixingText = NotStoredText(DayText(found.fixingDay), answer.dailyDocumentBringsIt);
        break;
    case ApplicableFixing::Answer::NoStoredFixing:
        m_fixingText = FormatText(Tr("No stored fixing before {0}"), {DayText(m_day)}) + FirstYearlyDocumentNote(m_day);
        break;
    }
    m_fixing->SetCaption(m_fixingText);
    // Has to come before m_codes is rebuilt: it sorts m_rates into the user's order, which the
    // converter's list then takes over.
    ShowRates(answer.history);

    // The converter keeps its currency while the new day has it, else takes the first.
    const int chosen = m_currency->Chosen();
    // The chosen index belongs to the old list, so it is turned into a code before m_codes is
    // cleared. With EUR, USD, HUF and index 1, USD is remembered; if the new list is USD, EUR, it
    // is chosen again at index 0.
    std::string previous;
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < m_codes.size())
        previous = m_codes[static_cast<std::size_t>(chosen)];
    m_codes.clear();
    for (const InvoiceRate& rate : m_rates)
        m_codes.push_back(rate.currency);
    m_currency->SetItems(m_codes);
    const auto kept = std::find(m_codes.begin(), m_codes.end(), previous);
    if (kept != m_codes.end())
        m_currency->Choose(static_cast<int>(kept - m_codes.begin()));
    // Convert ends in Layout, so the new rows and the fixing's text are placed by this call too.
    Convert();
}

void InvoiceRateWindow::ShowRates(const RatesHistory& history)
{
    // The user's order: by where each code stands in the setting, the others after them.
    const std::string setting = m_source.Currencies();
    // A code absent from the setting gives npos, the largest position, and so sorts last. With
    // "USD,EUR", USD is at 0 and EUR at 4, and CHF follows them; the stable sort leaves several
    // absent ones in the order they came.
    std::stable_sort(m_rates.begin(), m_rates.end(), [&](const InvoiceRate& a, const InvoiceRate& b) {
        return setting.find(a.currency) < setting.find(b.currency);
    });
    std::vector<ShownRate> shown;
    for (const InvoiceRate& rate : m_rates) {
        // A published value that can't be put in Romanian form is shown as the bank wrote it, so
        // the row isn't lost.
        shown.push_back(
            {RateLabel(rate.currency, rate.multiplier), RomanianRateText(rate.published).value_or(rate.published), {}});
    }
    const std::vector<std::string> codes = SettingCodes(setting);
    if (m_fixingDay != 0) {
        // A chosen currency the fixing lacks (one the bank stopped publishing) says since when,
        // in its place in the user's order.
        std::vector<std::string> order;
        // order holds the code behind each entry of shown. The two must stay in step, so every
        // insertion below is made in both at the same place.
        for (const InvoiceRate& rate : m_rates)
            order.push_back(rate.currency);
        for (const std::string& code : codes) {
            if (std::find(order.begin(), order.end(), code) != order.end())
                continue;
            const std::optional<long> newest = NewestFixingOf(code, m_fixingDay, history);
            // The place is before the first entry that stands later in the setting. With
            // "EUR,BGN,USD" and a fixing that has EUR and USD, BGN is at 4 and USD at 8, so BGN
            // goes in at place 1. Entries absent from the setting are at npos, so it goes before
            // those as well.
            const std::size_t place = static_cast<std::size_t>(
                std::find_if(order.begin(), order.end(),
                             [&](const std::string& other) { return setting.find(other) > setting.find(code); }) -
                order.begin());
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), code);
            shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(place),
                         ShownRate{code, "",
                                   (newest ? FormatText(Tr("{0}: no fixing since {1}"), {code, DayText(*newest)})
                                           : FormatText(Tr("{0}: no fixing stored"), {code}))});
        }
    }

    // One row per line; the rows are made afresh, as their number changes with the day.
    m_copied->SetEnabled(false);
    m_rows.clear();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        RateRow row;
        row.label = m_window->CreateLabel();
        if (shown[i].missing.empty()) {
            row.label->SetCaption(shown[i].label);
            row.value = m_window->CreateLabel();
            row.value->SetCaption(shown[i].value);
            row.copy = m_window->CreateButton();
            row.copy->SetText(CopyText());
            // The handler keeps the row's index, which Copy uses on both m_rows and m_shown. Both
            // are replaced in this method, with one entry per line in the same order.
            row.copy->SetOnClick([this, i] { Handle([this, i] { Copy(i); }); });
        } else {
            row.label->SetCaption(shown[i].missing);
        }
        m_rows.push_back(std::move(row));
    }
    m_shown = std::move(shown);
    // Counting the setting's codes reserves their rows even while no fixing is known: with three
    // codes and no rates, m_rows is empty but three rows are kept free.
    m_reservedRows = std::max({m_reservedRows, m_rows.size(), codes.size()});
}

std::optional<long> InvoiceRateWindow::NewestFixingOf(const std::string& currency, long day,
                                                      const RatesHistory& history)
{
    // Dates and cells run in parallel, newest first, so the first filled cell not after day is the
    // newest one. An empty cell means the currency has no rate on that date.
    const auto newestIn = [&](const RatesHistory& read) -> std::optional<long> {
        for (const HistoryColumn& column : read.columns) {
            if (column.currency != currency)
                continue;
            for (std::size_t i = 0; i < read.dates.size(); ++i) {  // newest first
                if (column.cells[i] && read.dates[i] <= DayStart(day))
                    return WholeDay(read.dates[i]);
            }
        }
        return std::nullopt;
    };
    // The history Load has just read is tried first, which saves a read of the store when it has
    // the answer.
    if (const std::optional<long> near = newestIn(history))
        return near;
    // The years before, newest first, each read once for all the currencies it has.
    const int firstRead = DecodeDay(InvoiceDaysRead(m_day).first).year;
    // The year in which that history begins is searched again in full, as the history may start in
    // the middle of it. From there the search goes back to the first year that has a yearly
    // document.
    for (int year = firstRead; year >= FirstYearlyDocumentYear; --year) {
        auto known = m_fixingsInYear.find(year);
        if (known == m_fixingsInYear.end()) {
            const RatesHistory read = m_source.Stored(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
            std::map<std::string, std::vector<long>> days;
            for (const HistoryColumn& column : read.columns) {
                for (std::size_t i = 0; i < read.dates.size(); ++i) {
                    if (column.cells[i])
                        days[column.currency].push_back(WholeDay(read.dates[i]));
                }
            }
            // A year with nothing stored is kept as an empty map, so it isn't read again for the
            // next currency or day. FetchDone clears the map.
            known = m_fixingsInYear.emplace(year, std::move(days)).first;
        }
        const auto found = known->second.find(currency);
        if (found == known->second.end())
            continue;
        // The kept days cover the whole year, whatever day was asked about, so those after day are
        // passed over here.
        for (const long fixing : found->second) {  // newest first
            if (fixing <= day)
                return fixing;
        }
    }
    return std::nullopt;
}

void InvoiceRateWindow::Copy(std::size_t row)
{
    // Copies the value alone, such as "5,0960", without the currency's label.
    m_toolkit.CopyText(m_shown[row].value);
    // The button says so for a moment; another Copy starts the moment again.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].copy)
            m_rows[i].copy->SetText(i == row ? CopiedText() : CopyText());
    }
    m_copied->SetEnabled(false);
    m_copied->SetEnabled(true);
}

void InvoiceRateWindow::Convert()
{
    // No valid choice, as when the day has no rates, leaves both lines empty whatever the amount
    // field holds.
    const int chosen = m_currency->Chosen();
    const std::string typed = m_amount->Text();
    const std::optional<ExactDecimal> amount = ParseAmount(typed);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= m_codes.size()) {
        m_toRonText.clear();
        m_fromRonText.clear();
    } else if (!amount) {
        // Used only for text that didn't parse. A minus sign is reported first, ahead of the
        // advice about the comma, and the general hint is left for the rest.
        const bool negative = typed.find('-') != std::string::npos;
        const std::optional<std::string> withComma = WithDecimalComma(typed);
        m_toRonText = negative    ? Tr("Amounts are never negative.")
                      : withComma ? FormatText(Tr("The decimals follow a comma: {0}."), {*withComma})
                                  : Tr("Type an amount, like 1.000,50.");
        m_fromRonText.clear();
    } else {
        // m_codes is filled from m_rates in Load, so the chosen code has its rate here and the
        // result is used without comparing it with end(). Code that changes one of the two lists
        // must change the other.
        const auto rate = std::find_if(m_rates.begin(), m_rates.end(), [&](const InvoiceRate& r) {
            return r.currency == m_codes[static_cast<std::size_t>(chosen)];
        });
        const std::optional<ExactDecimal> value = ParsePublishedValue(rate->published);
        // The amount as shown, to the ban, is the one converted: the line adds up.
        const ExactDecimal shown = RoundedToBan(*amount);
        const std::string shownAmount = RomanianAmountText(shown);
        // The namespace is spelled out because the members ToRonText and FromRonText would
        // otherwise hide the free functions of the same name. A published value that can't be
        // parsed leaves both lines empty.
        const std::optional<std::string> ron =
            value ? pelivar::ToRonText(shown, *value, rate->multiplier) : std::nullopt;
        const std::optional<std::string> back =
            value ? pelivar::FromRonText(shown, *value, rate->multiplier) : std::nullopt;
        m_toRonText = ron ? shownAmount + " " + rate->currency + " = " + *ron + " RON" : "";
        m_fromRonText = back ? shownAmount + " RON = " + *back + " " + rate->currency : "";
    }
    m_toRon->SetCaption(m_toRonText);
    m_fromRon->SetCaption(m_fromRonText);
    Layout();
}

void InvoiceRateWindow::Layout()
{
    // A screen reporting less than 96 dpi counts as 96. At 144 dpi the margin is 18, the indent 24
    // and the gap 12.
    const int dpi = std::max(96, m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi);
    const int margin = 12 * dpi / 96;
    const int indent = 16 * dpi / 96;
    const int gap = 8 * dpi / 96;
    const Size lineHeight = Measure(DialogControl::Label, "0");
    RowLayout layout(margin, gap);

    std::vector<Rect> row =
        layout.Row({Measure(DialogControl::Label, Tr("Invoice date:")), Measure(DialogControl::DatePicker, ""),
                    Measure(DialogControl::Button, Tr("Today")), Measure(DialogControl::Button, Tr("Tomorrow"))});
    m_dateLabel->SetBounds(row[0]);
    m_date->SetBounds(row[1]);
    m_today->SetBounds(row[2]);
    m_tomorrow->SetBounds(row[3]);
    m_fixing->SetBounds(layout.Row({Measure(DialogControl::Label, m_fixingText)})[0]);

    // The rates in columns: label, value (lined up on its right edge), Copy; a currency the
    // fixing lacks has its line in the label's place.
    int labelWidth = 0;
    int valueWidth = 0;
    for (const ShownRate& shown : m_shown) {
        if (!shown.missing.empty())
            continue;
        labelWidth = std::max(labelWidth, Measure(DialogControl::Label, shown.label).width);
        valueWidth = std::max(valueWidth, Measure(DialogControl::Label, shown.value).width);
    }
    // Values end at this edge. With margin 12, indent 16, labels 60 wide, gap 8 and values up to
    // 40 wide it is 136: a value 30 wide starts at 106, and the Copy buttons start at 152.
    const int valueRight = margin + indent + labelWidth + gap + valueWidth;
    Size copySize = Measure(DialogControl::Button, CopyText());
    const Size copiedSize = Measure(DialogControl::Button, CopiedText());
    // The button is sized for the larger of its two texts, since Copy and the timer swap them
    // without a new layout.
    copySize = {std::max(copySize.width, copiedSize.width), std::max(copySize.height, copiedSize.height)};
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_shown[i].missing.empty()) {
            // As tall as a row with a button, its text in the middle.
            m_rows[i].label->SetBounds(layout.Row(
                {Measure(DialogControl::Label, m_shown[i].missing), {0, copySize.height}}, {margin + indent})[0]);
            continue;
        }
        const Size valueSize = Measure(DialogControl::Label, m_shown[i].value);
        row = layout.Row({Measure(DialogControl::Label, m_shown[i].label), valueSize, copySize},
                         {margin + indent, valueRight - valueSize.width, valueRight + indent});
        m_rows[i].label->SetBounds(row[0]);
        m_rows[i].value->SetBounds(row[1]);
        m_rows[i].copy->SetBounds(row[2]);
    }
    // The rows no answer fills now stay free: the converter below never moves.
    for (std::size_t i = m_rows.size(); i < m_reservedRows; ++i)
        layout.Skip(copySize.height + gap);

    layout.Skip(gap);
    // Starts at three letters so that the choice box keeps a usable width when the day has no
    // currencies.
    std::string widestCode = "XXX";
    for (const std::string& code : m_codes)
        widestCode = code.size() > widestCode.size() ? code : widestCode;
    row =
        layout.Row({Measure(DialogControl::Label, Tr("Amount:")), Measure(DialogControl::EditBox, "000.000.000.000,00"),
                    Measure(DialogControl::ChoiceBox, widestCode)});
    m_amountLabel->SetBounds(row[0]);
    m_amount->SetBounds(row[1]);
    m_currency->SetBounds(row[2]);
    m_amountHint->SetBounds(layout.Row({Measure(DialogControl::Label, AmountHint())})[0]);
    for (const auto& [text, caption] :
         {std::pair{m_toRon.get(), &m_toRonText}, std::pair{m_fromRon.get(), &m_fromRonText},
          std::pair{m_statusText.get(), &m_status}}) {
        // An empty caption still takes the height of a line, so the lines below it don't move when
        // a text comes or goes.
        Size size = Measure(DialogControl::Label, *caption);
        size.height = std::max(size.height, lineHeight.height);
        text->SetBounds(layout.Row({size})[0]);
    }

    const Size client = layout.Client();
    const int widest = Measure(DialogControl::Label, WidestFixingText()).width + 2 * margin;
    // The size can grow but not shrink from one layout to the next. The floor of 360 at 96 dpi
    // becomes 540 at 144.
    m_reserved = {std::max({m_reserved.width, client.width, widest, 360 * dpi / 96}),
                  std::max(m_reserved.height, client.height)};
    m_window->SetClientSize(m_reserved);
}

Size InvoiceRateWindow::Measure(DialogControl control, const std::string& text) const
{
    return m_toolkit.MeasureControl(control, text, nullptr);
}

void InvoiceRateWindow::StartFetch()
{
    // One fetch at a time; a day chosen meanwhile is fetched when it is back.
    m_fetch.StartOrRepeat([this] { return BeginFetch(); });
}

std::optional<BackgroundFetch<HistoryFetch>::Job> InvoiceRateWindow::BeginFetch()
{
    const DaySpan due = InvoiceDaysToFetch(m_day);
    const long first = due.first;
    // Days after the bank's today are cut off. With today as day 101, a span of 100 to 103 is
    // fetched as 100 to 101, while 102 to 103 becomes empty and no job is started.
    const long last = std::min(due.last, BankToday());
    if (first > last) {
        m_status.clear();  // what a fetch for another day came to
        m_statusText->SetCaption(m_status);
        Layout();
        return std::nullopt;
    }
    m_status = FetchingNewestRatesText();
    m_statusText->SetCaption(m_status);
    Layout();
    return m_source.FetchJob(static_cast<double>(first), static_cast<double>(last));
}

void InvoiceRateWindow::FetchDone(bool ok)
{
    // Cleared before Load, because Load may search these years again through ShowRates and would
    // otherwise find what was read before the fetch. This is done after a failed fetch too.
    m_fixingsInYear.clear();
    Load();
    // FailureText depends on the m_fixingDay that Load has just set, so the status comes after it.
    // The second Layout makes room for the new status, as the one inside Load still measured the
    // old text.
    m_status = ok ? "" : FailureText();
    m_statusText->SetCaption(m_status);
    Layout();
}

std::string InvoiceRateWindow::FailureText() const
{
    if (m_fixingDay != 0)
        return FormatText(Tr("Fetch failed: showing the stored fixing of {0}."), {DayText(m_fixingDay)});
    return FormatText(Tr("Fetch failed: no rates to show{0}."), {FirstYearlyDocumentNote(m_day)});
}

void InvoiceRateWindow::Handle(const std::function<void()>& handler)
{
    RunReportingErrors(m_toolkit, handler);
}

}  // namespace pelivar
