#include "ui/history/HistoryWindow.h"

#include <algorithm>

#include "engine/ApplicableFixing.h"
#include "engine/DateTime.h"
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
}

void HistoryWindow::Open()
{
    m_window->SetTitle(m_toolkit.Title() + Tr(" - History"));
    // Drawn at the dpi of the screen it opens on, as the other forms are.
    if (!m_sizedFor)
        m_view.scale = m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi / 96.0;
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
    }
    DrawHistory(*m_layout, m_hover, measure, canvas);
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
    else if (const std::optional<int> page = LookupScrollPage(*m_layout, at))
        ScrollTo(m_view.scroll + *page * (m_layout->client.height - m_layout->chartsTop));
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
