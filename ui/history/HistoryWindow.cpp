#include "ui/history/HistoryWindow.h"

#include <algorithm>
#include <iterator>

#include "engine/ApplicableFixing.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/HistoryTable.h"
#include "engine/LanguageForms.h"
#include "engine/Translation.h"
#include "ui/history/HistoryPainting.h"
#include "ui/ReportErrors.h"

namespace pelivar {

std::string HistoryYearsFailedText(const std::vector<int>& years, const std::string& cause)
{
    // Oldest first, runs of years as one span, so that five years fit the window's top line.
    std::vector<int> sorted = years;
    std::sort(sorted.begin(), sorted.end());
    std::string list;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t last = i;
        while (last + 1 < sorted.size() && sorted[last + 1] <= sorted[last] + 1)
            ++last;
        list += (list.empty() ? "" : ", ") + std::to_string(sorted[i]);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        // GCC 12 warns of an overlap that cannot happen in std::string's concatenation: a false positive.
        if (sorted[last] != sorted[i])
            list += "-" + std::to_string(sorted[last]);
#pragma GCC diagnostic pop
        i = last + 1;
    }
    return cause.empty() ? FormatText(Tr("Could not fetch {0}."), {list})
                         : FormatText(Tr("Could not fetch {0}: {1}."), {list, cause});
}

namespace {

// Days read before the range: the fixing before the first one shown lies within a long weekend
// and the holidays around it.
constexpr int DaysBeforeRange = 14;
// Pixels the charts move per notch of the mouse wheel, at 96 dpi.
constexpr int WheelStep = 60;

}  // namespace

HistoryWindow::HistoryWindow(Toolkit& toolkit, HistorySource& source) : m_toolkit(toolkit), m_source(source)
{
    m_window = m_toolkit.CreateDrawnWindow();
    m_window->SetOnPaint([this](Canvas& canvas, Size client) { Handle([&] { Paint(canvas, client); }); });
    m_window->SetOnPointer([this](std::optional<Point> at) { Handle([&] { Pointer(at); }); });
    m_window->SetOnClick([this](Point at) { Handle([&] { Click(at); }); });
    m_window->SetOnWheel([this](int steps) { Handle([&] { Wheel(steps); }); });
    m_window->SetOnKey([this](const KeyPress& key) {
        bool taken = false;
        Handle([&] { taken = Key(key); });
        return taken;
    });
}

void HistoryWindow::Open()
{
    m_window->SetTitle(m_toolkit.Title() + Tr(" - History"));
    // Drawn at the dpi of the screen it opens on, as the other forms are.
    if (!m_sizedFor)
        m_view.scale = m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi / 96.0;
    // The keyboard starts on the chosen range, as a person reads the window from its top.
    if (!m_window->Visible())
        m_focus =
            HistoryFocus{HistoryFocus::Kind::Range,
                         static_cast<std::size_t>(std::find(std::begin(AllRanges), std::end(AllRanges), m_view.range) -
                                                  std::begin(AllRanges))};
    Load();
    if (!m_sizedFor)
        SizeToCharts();
    m_window->Show();
    StartFetch();
}

void HistoryWindow::ChooseRange(HistoryRange range)
{
    if (range == m_view.range)
        return;
    m_view.range = range;
    // A closed window reads the range when it opens.
    if (!m_window->Visible())
        return;
    Load();
    StartFetch();
}

double HistoryWindow::FirstStoredDay() const
{
    return FirstDayOfRange(m_view.lastDay, RangeDays(m_view.range)) - DaysBeforeRange;
}

void HistoryWindow::SizeToCharts()
{
    const ScreenArea screen = m_toolkit.ScreenAt(m_toolkit.CursorPos());
    m_window->SetClientSize(PreferredClientSize(m_history.columns.size(), screen.workArea, m_view.scale));
    m_sizedFor = m_history.columns.size();
}

void HistoryWindow::Load()
{
    m_view.lastDay = m_source.Today();
    m_view.currenciesChosen = m_source.CurrenciesChosen();
    m_history = m_source.Stored(FirstStoredDay(), m_view.lastDay);
    // A window that opened with nothing to show grows to its charts when they come.
    if (m_sizedFor == std::size_t{0} && !m_history.columns.empty())
        SizeToCharts();
    m_layout.reset();
    m_hover.reset();
    m_window->Repaint();
}

void HistoryWindow::StartFetch()
{
    // One fetch at a time; a range chosen meanwhile is fetched when it is back.
    m_fetch.StartOrRepeat([this] { return BeginFetch(); });
}

std::optional<BackgroundFetch<HistoryFetch>::Job> HistoryWindow::BeginFetch()
{
    m_view.status = FetchingNewestRatesText();
    m_view.offerRetry = false;
    m_layout.reset();
    m_window->Repaint();
    return m_source.FetchJob(FirstStoredDay(), m_view.lastDay);
}

void HistoryWindow::FetchDone(const std::optional<HistoryFetch>& fetch)
{
    const bool ok = fetch && fetch->failed.empty();
    m_view.status = ok      ? ""
                    : fetch ? HistoryYearsFailedText(fetch->failed, fetch->failures.empty()
                                                                        ? std::string()
                                                                        : FetchFailureText(fetch->failures.front()))
                            : FetchFailedShowingStoredText();
    m_view.offerRetry = !ok;
    Load();
    // What the fetch could not bring is said: a hole in the charts is never silent.
    if (ok) {
        const std::vector<DaySpan> missing =
            MissingFixings(m_history, WholeDay(FirstStoredDay()), WholeDay(m_view.lastDay));
        // Short, to fit beside the range buttons.
        if (!missing.empty()) {
            const DaySpan& first = missing.front();
            m_view.status = first.last == first.first ? FormatText(Tr("Not stored yet: {0}"), {DayText(first.first)})
                                                      : FormatText(Tr("Not stored yet: {0} to {1}"),
                                                                   {DayText(first.first), DayText(first.last)});
        }
    }
}

void HistoryWindow::Handle(const std::function<void()>& handler)
{
    RunReportingErrors(m_toolkit, handler);
}

Size HistoryWindow::TextSize(const std::string& text, const Font& font) const
{
    return m_window->TextSize(text, font);
}

void HistoryWindow::Paint(Canvas& canvas, Size client)
{
    const TextMeasure measure = [this](const std::string& text, const Font& font) { return TextSize(text, font); };
    // The palette is asked at every paint: the desktop may have turned dark since the last.
    m_view.palette = m_window->Colors();
    if (!m_layout || m_layout->client.width != client.width || m_layout->client.height != client.height ||
        m_layout->palette != m_view.palette) {
        m_layout = LayoutHistory(m_history, m_view, client, measure);
        // A larger window scrolls less far.
        m_view.scroll = m_layout->scroll;
        m_maxScroll = m_layout->maxScroll;
        m_hover.reset();
        PublishParts();
    }
    DrawHistory(*m_layout, m_hover, measure, canvas, FocusFrameNow());
}

void HistoryWindow::PublishParts()
{
    m_parts = HistoryAccessibleParts(*m_layout, m_view.range);
    // A focused "Try again" gone with a good fetch leaves the focus on the range.
    if (m_focus && PartIndex(m_parts, *m_focus) < 0)
        m_focus = NextFocus(m_parts, std::nullopt, true);
    m_window->SetAccessibleParts(m_parts.parts, m_focus ? PartIndex(m_parts, *m_focus) : -1);
}

std::optional<FocusFrame> HistoryWindow::FocusFrameNow() const
{
    if (!m_focus)
        return std::nullopt;
    const int index = PartIndex(m_parts, *m_focus);
    if (index < 0)
        return std::nullopt;
    return FocusFrame{m_parts.parts[static_cast<std::size_t>(index)].bounds,
                      m_focus->kind != HistoryFocus::Kind::Chart};
}

bool HistoryWindow::Key(const KeyPress& key)
{
    if (key.key == Key::Escape || key.key == Key::CloseWindow) {
        m_window->Hide();
        return true;
    }
    if (const std::optional<HistoryRange> range = RangeForKey(key, m_view.range)) {
        // The focus goes with the range when it is on the range buttons.
        if (m_focus && m_focus->kind == HistoryFocus::Kind::Range)
            m_focus->index = static_cast<std::size_t>(std::find(std::begin(AllRanges), std::end(AllRanges), *range) -
                                                      std::begin(AllRanges));
        ChooseRange(*range);
        m_window->Repaint();
        return true;
    }
    if (!m_layout)
        return false;
    const int page = m_layout->client.height - m_layout->chartsTop;
    switch (key.key) {
    case Key::Tab:
    case Key::BackTab:
        if (const std::optional<HistoryFocus> next = NextFocus(m_parts, m_focus, key.key == Key::Tab))
            MoveFocus(*next);
        return true;
    case Key::Space:
    case Key::Return:
        PressFocused();
        return true;
    case Key::PageUp:
    case Key::PageDown:
        ScrollTo(m_view.scroll + (key.key == Key::PageDown ? page : -page));
        return true;
    case Key::Up:
    case Key::Down:
        ScrollTo(m_view.scroll + (key.key == Key::Down ? 1 : -1) * static_cast<int>(WheelStep * m_view.scale));
        return true;
    case Key::Home:
    case Key::End:
        ScrollTo(key.key == Key::End ? m_maxScroll : 0);
        return true;
    default:
        return false;
    }
}

void HistoryWindow::MoveFocus(const HistoryFocus& focus)
{
    m_focus = focus;
    m_window->SetAccessibleParts(m_parts.parts, PartIndex(m_parts, focus));
    ScrollToFocus();
    m_window->Repaint();
}

void HistoryWindow::ScrollToFocus()
{
    if (!m_layout || !m_focus || m_focus->kind != HistoryFocus::Kind::Chart ||
        m_focus->index >= m_layout->charts.size())
        return;
    const Rect& bounds = m_layout->charts[m_focus->index].bounds;
    const int margin = static_cast<int>(8 * m_view.scale);
    if (bounds.top < m_layout->chartsTop)
        ScrollTo(m_view.scroll - (m_layout->chartsTop - bounds.top) - margin);
    else if (bounds.top + bounds.height > m_layout->client.height)
        ScrollTo(m_view.scroll + (bounds.top + bounds.height - m_layout->client.height) + margin);
}

void HistoryWindow::PressFocused()
{
    if (!m_focus)
        return;
    if (m_focus->kind == HistoryFocus::Kind::Range && m_focus->index < std::size(AllRanges))
        ChooseRange(AllRanges[m_focus->index]);
    else if (m_focus->kind == HistoryFocus::Kind::Retry && m_layout && m_layout->retry)
        StartFetch();
}

void HistoryWindow::Pointer(std::optional<Point> at)
{
    if (!m_layout)
        return;
    std::optional<Hover> hover = at ? LookupPointer(*m_layout, *at) : std::nullopt;
    const bool same = hover.has_value() == m_hover.has_value() &&
                      (!hover || (hover->chart == m_hover->chart && hover->sample == m_hover->sample));
    if (same)
        return;
    m_hover = hover;
    m_window->Repaint();
}

void HistoryWindow::Click(Point at)
{
    if (!m_layout)
        return;
    if (const std::optional<HistoryRange> range = LookupButton(*m_layout, at))
        ChooseRange(*range);
    else if (LookupRetry(*m_layout, at))
        StartFetch();
    else if (LookupExport(*m_layout, at))
        Export();
    else if (const std::optional<int> page = LookupScrollPage(*m_layout, at))
        ScrollTo(m_view.scroll + *page * (m_layout->client.height - m_layout->chartsTop));
}

void HistoryWindow::Export()
{
    // The range shown, without the days before it that only serve the first change.
    const double first = FirstDayOfRange(m_view.lastDay, RangeDays(m_view.range));
    RatesHistory shown = m_history;
    std::size_t kept = 0;
    while (kept < shown.dates.size() && shown.dates[kept] >= first)
        ++kept;
    shown.dates.resize(kept);
    for (HistoryColumn& column : shown.columns)
        column.cells.resize(std::min(kept, column.cells.size()));
    const std::optional<std::string> path =
        m_toolkit.AskSaveFile({Tr("Export the rates shown"), "pelivar-rates-" + IsoDateText(m_view.lastDay) + ".csv",
                               Tr("CSV files"), "csv"});
    if (!path)
        return;
    if (!m_source.SaveFile(*path, HistoryCsv(shown, LanguageCsvDialect())))
        throw WriteError(*path);
}

void HistoryWindow::Wheel(int steps)
{
    ScrollTo(m_view.scroll - steps * static_cast<int>(WheelStep * m_view.scale));
}

void HistoryWindow::ScrollTo(int scroll)
{
    scroll = std::clamp(scroll, 0, m_maxScroll);
    if (scroll == m_view.scroll)
        return;
    m_view.scroll = scroll;
    m_layout.reset();
    m_hover.reset();
    m_window->Repaint();
}

}  // namespace pelivar
