/*
 * Shows the stored rates at once, then fetches newer ones in the background and reloads. Open and
 * ChooseRange both run Load before StartFetch, and FetchDone loads again when the worker is back.
 * The layout is a cache: Load and StartFetch drop it and ask for a repaint, Paint builds it anew,
 * and Pointer and Click look things up in the one last painted.
 */
#include "HistoryWindow.h"

#include <exception>
#include <utility>

#include "Errors.h"

namespace pelivar {

const char* const HistoryFetchingText = "Fetching the newest rates...";
const char* const HistoryFetchFailedText = "Fetch failed: showing the stored rates.";

namespace {

// Days read before the range: the fixing before the first one shown lies within a long weekend
// and the holidays around it.
constexpr int DaysBeforeRange = 14;

}  // namespace

// Background completions hold only a weak_ptr to m_alive, so one that arrives after the window is
// destroyed finds nothing to call.
HistoryWindow::HistoryWindow(Toolkit& toolkit, HistorySource& source)
    : m_toolkit(toolkit), m_source(source), m_alive(std::make_shared<HistoryWindow*>(this))
{
    m_window = m_toolkit.CreateDrawnWindow();
    m_window->SetOnPaint([this](Canvas& canvas, Size client) { Handle([&] { Paint(canvas, client); }); });
    m_window->SetOnPointer([this](std::optional<Point> at) { Handle([&] { Pointer(at); }); });
    m_window->SetOnClick([this](Point at) { Handle([&] { Click(at); }); });
}

void HistoryWindow::Open()
{
    m_window->SetTitle(m_toolkit.Title() + " - History");
    // Must come first: the sizing below counts the columns of m_history, and StartFetch uses the
    // last day set here.
    Load();
    // Sized once: later the user's size stays.
    if (!m_sized)
        m_window->SetClientSize(PreferredClientSize(m_history.columns.size()));
    m_sized = true;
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
    // Both ends count, hence the + 1: for a range of 30 days ending on day 1000, the days shown
    // start at 971 and reading starts at 957.
    return m_view.lastDay - RangeDays(m_view.range) + 1 - DaysBeforeRange;
}

void HistoryWindow::Load()
{
    m_view.lastDay = m_source.Today();
    m_history = m_source.Stored(FirstStoredDay(), m_view.lastDay);
    m_layout.reset();
    m_hover.reset();
    m_window->Repaint();
}

void HistoryWindow::StartFetch()
{
    // One fetch at a time; a range chosen meanwhile is fetched when it is back.
    if (m_fetching) {
        // The running fetch covers the old range; FetchDone sees this flag and starts another for
        // the range chosen by then.
        m_fetchAgain = true;
        return;
    }
    m_fetching = true;
    m_fetchAgain = false;
    m_view.status = HistoryFetchingText;
    m_layout.reset();
    m_window->Repaint();

    auto job = m_source.FetchJob(FirstStoredDay(), m_view.lastDay);
    auto ok = std::make_shared<bool>(false);
    std::weak_ptr<HistoryWindow*> alive = m_alive;
    // The flag `ok` is shared by both functions: the worker writes it, and the completion reads it
    // afterwards. An exception in the job becomes a failed fetch instead of leaving the worker.
    m_toolkit.RunInBackground([job = std::move(job), ok] {
                                  try {
                                      *ok = job();
                                  } catch (...) {
                                      *ok = false;
                                  }
                              },
                              [alive, ok] {
                                  if (const std::shared_ptr<HistoryWindow*> window = alive.lock())
                                      (*window)->Handle([&] { (*window)->FetchDone(*ok); });
                              });
}

void HistoryWindow::FetchDone(bool ok)
{
    // Cleared before StartFetch below, which would otherwise just set m_fetchAgain and return.
    m_fetching = false;
    m_view.status = ok ? "" : HistoryFetchFailedText;
    Load();
    if (m_fetchAgain)
        StartFetch();
}

void HistoryWindow::Handle(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        m_toolkit.ShowErrorReport(ErrorReportText(error.what()));
    }
}

Size HistoryWindow::TextSize(const std::string& text, const Font& font) const
{
    return m_window->TextSize(text, font);
}

void HistoryWindow::Paint(Canvas& canvas, Size client)
{
    const TextMeasure measure = [this](const std::string& text, const Font& font) { return TextSize(text, font); };
    // A hover names a chart and a sample of the layout it was looked up in, so it is dropped when
    // the layout is replaced.
    if (!m_layout || m_layout->client.width != client.width || m_layout->client.height != client.height) {
        m_layout = LayoutHistory(m_history, m_view, client, measure);
        m_hover.reset();
    }
    DrawHistory(*m_layout, m_hover, measure, canvas);
}

void HistoryWindow::Pointer(std::optional<Point> at)
{
    if (!m_layout)
        return;
    std::optional<Hover> hover = at ? LookupPointer(*m_layout, *at) : std::nullopt;
    // Moving within one sample causes no repaint. m_hover is dereferenced only once both are known
    // to hold a value.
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
}

}  // namespace pelivar
