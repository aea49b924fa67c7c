#pragma once
// TrayProgram: the tray program's main object. It owns the rates engine and the tray icon, dispatches the
// icon's clicks, shows the sliding rates pop-up and runs the tray menu's commands.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "ui/BackgroundFetch.h"
#include "ui/Command.h"
#include "ui/TrayNotices.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class OptionsDialog;
class AboutBox;
class EngineHistorySource;
class HistoryWindow;
class InvoiceRateWindow;
class NoTrayWindow;

// The application title: the executable's name without folder, cut at its first point,
// every character after the first lower-cased ("PELIVAR.EXE" -> "Pelivar").
std::string ApplicationTitle(const std::string& executableName);
// A tip as the tray holds it: at most 63 bytes.
std::string TrayTipText(const std::string& text);

class TrayProgram {
public:
    static constexpr int HoldInterval = 5000;           // ms the pop-up stays still
    static constexpr int SlideInterval = 10;            // ms per pixel of the slide
    static constexpr int HoverInterval = 100;           // ms between looks at a pointer resting on the pop-up
    static constexpr int AutoRefreshInterval = 600000;  // ms between the auto-refresh checks
    static constexpr int LinkHeight = 25;
    static constexpr int InnerBorder = 2;
    static constexpr int PointerGap = 10;  // pixels between pop-up and pointer
    // ms after the start by which a tray must have taken the icon, else the rates show in a window
    static constexpr int TrayCheckInterval = 3000;
    // The pop-up's text and background, the same on every palette.
    static constexpr Color PopupText{255, 255, 255};
    static constexpr Color PopupBackground{128, 0, 0};

    // Creates the window's parts and runs Start; the platform must outlive the form.
    TrayProgram(Toolkit& toolkit, Platform& platform);
    // Runs Shutdown.
    ~TrayProgram();
    TrayProgram(const TrayProgram&) = delete;
    TrayProgram& operator=(const TrayProgram&) = delete;

    // The dialogs the menu opens; they are created after this window.
    void AttachDialogs(OptionsDialog& optionDlg, AboutBox& aboutBox);

    // The program's state and the engine routines.
    RatesEngine& Engine() { return m_engine; }

    void Start();
    void Shutdown();
    void PopupActivated();
    void PopupShown();
    // `at` is where the click happened, when the tray tells.
    void TrayIconMessage(TrayMouse message, std::optional<Point> at);
    void SlideTimerTick();
    void RefreshTimerTick();
    void TrayCheckTimerTick();
    // Another start of the program asked this one to show itself.
    void LaterStart();
    void RatesLabelClick();
    void MakerLinkClick();
    void RefreshClick();
    void HistoryClick();
    void InvoiceRateClick();
    void OptionsClick();
    void AboutClick();
    void ExitClick();
    void UpdateRatesText();
    // The menu: the caption's lines as rows of text, a separator, then the commands.
    void UpdateMenuRows(const std::string& caption);
    // The menu's commands ("&Refresh" ... "&Exit"), each running its click through the error
    // report; the no-tray window shows them as buttons.
    std::vector<Command> Commands();

    // True while a fetch of the daily document runs on a worker thread.
    bool Fetching() const { return m_fetch.Running(); }

private:
    void ShowPopup(std::optional<Point> at);
    // Sizes the labels for the screen at click and places the pop-up there, held still.
    void LayoutPopup(Point click);
    // The stored rates' caption; with nothing stored, one more line says what the program does
    // about it: the fetch that runs, or why the last one failed.
    std::string RatesCaption();
    // Shows a changed caption in the pop-up when it is up, else in the menu's rows.
    void ShowRatesChange();
    // Starts the automatic fetch when one is due and none runs; DateError goes to the caller.
    void StartDueFetch();
    // Fetches the daily document on a worker thread; a fetch asked for while one runs is
    // answered by it.
    void StartFetch(bool manual);
    std::optional<BackgroundFetch<FetchResult>::Job> BeginFetch(bool manual);
    void FetchDone(const std::optional<FetchResult>& fetched);
    void OpenMenu(std::optional<Point> at);
    // The click's position, or the tray's corner of the screen under the pointer.
    Point ClickPoint(std::optional<Point> at) const;
    void SetFormBounds(const Rect& bounds);
    void OpenNoTrayWindow();
    // The refresh timer runs for automatic fetches and for the notices.
    void EnableRefreshTimer();
    // Later starts of the program and the system's end of the session reach it.
    void AnswerTheSystem();
    bool PointerOnPopup() const;
    void RestartSlideTimer(int interval);
    // Runs an event handler; what it throws ends it and goes to the error report.
    void Handle(const std::function<void()>& handler);

    Toolkit& m_toolkit;
    RatesEngine m_engine;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<TrayNotices> m_notices;
    std::unique_ptr<PopupForm> m_form;
    std::unique_ptr<Label> m_ratesLabel;
    std::unique_ptr<Label> m_makerLink;
    std::unique_ptr<Timer> m_slideTimer;
    std::unique_ptr<Timer> m_refreshTimer;
    std::unique_ptr<Timer> m_trayCheckTimer;
    std::unique_ptr<Timer> m_staleCheckTimer;
    std::unique_ptr<PopupMenu> m_trayMenu;
    OptionsDialog* m_optionsDialog = nullptr;
    AboutBox* m_aboutBox = nullptr;

    // What was last set, never read back from the window system.
    Rect m_bounds;
    Rect m_ratesLabelBounds;
    Rect m_makerLinkBounds;
    // Where the slide timer stops: the click's height, where the slide ends: the pop-up's top edge reaches it
    // sliding down, its bottom edge sliding up (when it was shown below the click).
    int m_slideEnd = 0;
    bool m_slidesUp = false;
    bool m_destroyed = false;

    // Where the shown pop-up was placed from, so that new rates can re-place it there.
    Point m_popupClick;
    // Set while the pop-up is laid out just before the fetch it starts: its caption says so at once.
    bool m_fetchAhead = false;
    // Why the last fetch failed (FetchFailureText), until one succeeds.
    std::optional<std::string> m_lastFailure;
    // Set at Exit: ends the fetches the workers are running (daily and yearly documents).
    std::shared_ptr<std::atomic<bool>> m_cancelFetches = std::make_shared<std::atomic<bool>>(false);
    // The daily document's fetch; the running one is automatic (recorded, its steps in the tip)
    // or the user's, and answers the user when a Refresh asked for it.
    BackgroundFetch<FetchResult> m_fetch{m_toolkit,
                                         [this](const std::optional<FetchResult>& fetched) { FetchDone(fetched); }};
    bool m_automaticFetch = false;
    std::optional<long> m_storedBefore;
    bool m_answerUser = false;

    // The History window, made at its first opening.
    std::unique_ptr<EngineHistorySource> m_historySource;
    std::unique_ptr<HistoryWindow> m_historyWindow;
    // The Invoice rate window, made at its first opening; it reads through the same source.
    std::unique_ptr<InvoiceRateWindow> m_invoiceRateWindow;
    // The rates in a window of their own, made when no tray has taken the icon.
    std::unique_ptr<NoTrayWindow> m_noTrayWindow;
};

}  // namespace pelivar
