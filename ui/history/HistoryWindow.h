#pragma once
// The History window: one chart per chosen currency over a month, three months, a year or five
// years. It opens at once with what is stored; what is due is fetched on a worker thread and the
// charts fill in when it is back.

#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "ui/BackgroundFetch.h"
#include "ui/history/HistoryAccessibility.h"
#include "ui/history/HistoryLayout.h"
#include "ui/history/HistoryPainting.h"
#include "ui/history/HistorySource.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// After a failed fetch of some years, beside a "Try again" button: "Could not fetch 2022,
// 2024-2026."
std::string HistoryYearsFailedText(const std::vector<int>& years, const std::string& cause = "");

class HistoryWindow {
public:
    // Creates the window, hidden; the source must outlive it.
    HistoryWindow(Toolkit& toolkit, HistorySource& source);
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    // Shows the window with what is stored and fetches what is due.
    void Open();
    // Shows another range; a closed window shows it when it opens next.
    void ChooseRange(HistoryRange range);

    HistoryRange Range() const { return m_view.range; }
    // What has the keyboard focus; the chosen range's button when the window opens.
    const std::optional<HistoryFocus>& Focus() const { return m_focus; }
    const std::string& Status() const { return m_view.status; }
    const RatesHistory& History() const { return m_history; }

private:
    void Load();
    void StartFetch();
    std::optional<BackgroundFetch<HistoryFetch>::Job> BeginFetch();
    void FetchDone(const std::optional<HistoryFetch>& fetch);
    void Wheel(int steps);
    void ScrollTo(int scroll);
    // The client size for what is loaded, inside the work area of the screen under the pointer.
    void SizeToCharts();
    void Paint(Canvas& canvas, Size client);
    void Pointer(std::optional<Point> at);
    void Click(Point at);
    // Asks where to, then writes the range shown as CSV in the user's language's dialect.
    void Export();
    bool Key(const KeyPress& key);
    void MoveFocus(const HistoryFocus& focus);
    // Presses the focused button.
    void PressFocused();
    // Scrolls the focused chart into sight.
    void ScrollToFocus();
    // Tells the window what a screen reader reads now: the parts of the layout, and the focus.
    void PublishParts();
    std::optional<FocusFrame> FocusFrameNow() const;
    // Runs an event handler; what it throws ends it and goes to the error report.
    void Handle(const std::function<void()>& handler);
    Size TextSize(const std::string& text, const Font& font) const;
    // The first day read from the store: a few days before the range, for the fixing the newest
    // one is compared with.
    double FirstStoredDay() const;

    Toolkit& m_toolkit;
    HistorySource& m_source;
    std::unique_ptr<DrawnWindow> m_window;
    RatesHistory m_history;
    HistoryView m_view;
    // The layout of the last paint, kept while the data and the size stay the same.
    std::optional<HistoryLayout> m_layout;
    std::optional<Hover> m_hover;
    std::optional<HistoryFocus> m_focus;
    HistoryParts m_parts;  // of the last layout
    int m_maxScroll = 0;   // of the last layout
    // The chart count the window was last sized for; sized again when charts come to a window
    // sized for none, later the user's size stays.
    std::optional<std::size_t> m_sizedFor;
    // Its end after the window is gone changes nothing.
    BackgroundFetch<HistoryFetch> m_fetch{m_toolkit,
                                          [this](const std::optional<HistoryFetch>& fetch) { FetchDone(fetch); }};
};

}  // namespace pelivar
