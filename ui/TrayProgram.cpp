#include "ui/TrayProgram.h"

#include <utility>

#include "ui/AboutBox.h"
#include "ui/AccessibleName.h"
#include "ui/AboutTexts.h"
#include "ui/DpiScale.h"
#include "ui/history/EngineHistorySource.h"
#include "ui/history/HistoryWindow.h"
#include "ui/InvoiceRateWindow.h"
#include "ui/NoTrayWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/PopupPlacement.h"
#include "ui/ReportErrors.h"
#include "engine/AsciiText.h"
#include "engine/ScopeExit.h"
#include "engine/WorkerEngine.h"
#include "engine/Translation.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

namespace {

constexpr Color Maroon = TrayProgram::PopupBackground;
constexpr Color White = TrayProgram::PopupText;
// The pop-up's fonts at 96 dpi.
const Font RatesFont{"MS Sans Serif", 11, true, false};
const Font LinkFont{"MS Sans Serif", 11, false, true};
constexpr std::size_t TipCapacity = 63;  // the shell's 64-byte tip field, terminator included

// What the no-data caption adds while the first fetch runs: the host it asks.
std::string FetchingText(const std::string& url)
{
    return FormatText(Tr("Fetching the rates from {0}\xe2\x80\xa6"), {HostOfUrl(url)});
}

}  // namespace

std::string ApplicationTitle(const std::string& executableName)
{
    const std::size_t slash = executableName.find_last_of("/\\");
    std::string title = slash == std::string::npos ? executableName : executableName.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = LowerAscii(title[i]);
    return title;
}

std::string TrayTipText(const std::string& text)
{
    return text.substr(0, TipCapacity);
}

TrayProgram::TrayProgram(Toolkit& toolkit, Platform& platform) : m_toolkit(toolkit), m_engine(platform)
{
    m_trayIcon = m_toolkit.CreateTrayIcon();
    m_trayIcon->SetOnMouse(
        [this](TrayMouse message, std::optional<Point> at) { Handle([&] { TrayIconMessage(message, at); }); });
    m_staleCheckTimer = m_toolkit.CreateTimer("stale check");
    m_staleCheckTimer->SetOnTick([this] { Handle([this] { m_notices->Update(); }); });
    m_notices = std::make_unique<TrayNotices>(*m_trayIcon, m_engine, platform, *m_staleCheckTimer);
    m_trayIcon->SetOnNoticeClick([this] { Handle([this] { ShowPopup(std::nullopt); }); });

    m_form = m_toolkit.CreatePopupForm();
    m_form->SetInnerBorder(InnerBorder);
    m_form->SetOnActivate([this] { Handle([this] { PopupActivated(); }); });
    // Sliding to the icon, the pop-up comes to lie over it and takes the presses meant for it.
    m_form->SetOnRightButtonDown(
        [this](Point at) { Handle([&] { TrayIconMessage(TrayMouse::RightButtonDown, at); }); });

    m_ratesLabel = m_form->CreateLabel("rates");
    m_ratesLabel->SetColors(White, Maroon);
    m_ratesLabel->SetFont(RatesFont);
    m_ratesLabel->SetAlignment(Alignment::Left);
    m_ratesLabel->SetOnClick([this] { Handle([this] { RatesLabelClick(); }); });
    m_ratesLabelBounds = {0, 0, 0, 0};

    m_makerLink = m_form->CreateLabel("maker link");
    m_makerLink->SetCaption(MakerName);
    m_makerLink->SetColors(White, Maroon);
    m_makerLink->SetFont(LinkFont);
    m_makerLink->SetAlignment(Alignment::Center);
    m_makerLink->SetHandCursor(true);
    m_makerLink->SetHint(MakerAddress);
    m_makerLink->SetOnClick([this] { Handle([this] { MakerLinkClick(); }); });
    m_makerLinkBounds = {0, 24, 57, LinkHeight};
    m_makerLink->SetBounds(m_makerLinkBounds);

    m_slideTimer = m_toolkit.CreateTimer("slide");
    m_slideTimer->SetInterval(SlideInterval);
    m_slideTimer->SetOnTick([this] { Handle([this] { SlideTimerTick(); }); });

    m_refreshTimer = m_toolkit.CreateTimer("refresh");
    m_refreshTimer->SetInterval(AutoRefreshInterval);
    m_refreshTimer->SetOnTick([this] { Handle([this] { RefreshTimerTick(); }); });

    m_trayCheckTimer = m_toolkit.CreateTimer("tray check");
    m_trayCheckTimer->SetInterval(TrayCheckInterval);
    m_trayCheckTimer->SetOnTick([this] { Handle([this] { TrayCheckTimerTick(); }); });

    m_trayMenu = m_toolkit.CreatePopupMenu();
    UpdateMenuRows(RatesCaption());
    // Tray hosts that draw the menu themselves need it before the first click.
    m_trayIcon->SetContextMenu(*m_trayMenu);

    m_historySource = std::make_unique<EngineHistorySource>(platform, m_engine, m_cancelFetches);
    m_engine.OnRefresh = [this](RefreshOutcome outcome) {
        m_trayIcon->SetTip(TrayTipText(RefreshOutcomeText(outcome)));
    };

    Handle([this] { Start(); });
}

TrayProgram::~TrayProgram()
{
    Handle([this] { Shutdown(); });
}

void TrayProgram::AttachDialogs(OptionsDialog& optionDlg, AboutBox& aboutBox)
{
    m_optionsDialog = &optionDlg;
    m_aboutBox = &aboutBox;
}

void TrayProgram::Handle(const std::function<void()>& handler)
{
    RunReportingErrors(m_toolkit, handler);
}

void TrayProgram::Start()
{
    m_trayIcon->Add(TrayTipText(m_toolkit.Title()));
    m_toolkit.HideApplicationWindow();
    // Top-most, focus-less and off the task bar are properties of the toolkit's pop-up form.
    m_trayCheckTimer->SetEnabled(true);
    AnswerTheSystem();

    // The engine was built with the state defaults; they stay when there is no folder to read.
    if (m_engine.LoadStartupSettings())
        EnableRefreshTimer();
    else if (const std::string why = m_engine.ProgramFolderProblem(); !why.empty())
        m_toolkit.ShowMessage(ErrorReportText(why), MessageKind::Error);  // nothing can be stored
    if (!m_engine.UrlProblem.empty())
        m_toolkit.ShowMessage(ErrorReportText(m_engine.UrlProblem), MessageKind::Error);
    UpdateMenuRows(RatesCaption());  // the chosen currencies are known now
    m_notices->Update();
}

void TrayProgram::EnableRefreshTimer()
{
    m_refreshTimer->SetEnabled(m_engine.AutoRefresh || m_notices->Wanted());
}

void TrayProgram::Shutdown()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_toolkit.SetOnSystemEnd({});
    m_cancelFetches->store(true);
    m_fetch.Abandon();
    // The icon goes whatever the save does.
    const ScopeExit removeIcon([this] { m_trayIcon->Remove(); });
    if (!m_engine.GetAppDataFolder().empty())
        m_engine.SaveSettings(m_engine.SettingsPath());
}

void TrayProgram::PopupActivated()
{
    m_toolkit.HideApplicationWindow();
}

void TrayProgram::PopupShown()
{
    m_toolkit.HideApplicationWindow();
}

void TrayProgram::TrayIconMessage(TrayMouse message, std::optional<Point> at)
{
    switch (message) {
    case TrayMouse::LeftButtonDown:
        ShowPopup(at);
        break;
    case TrayMouse::RightButtonDown:
        OpenMenu(at);
        break;
    case TrayMouse::Other:
        break;
    }
}

void TrayProgram::SetFormBounds(const Rect& bounds)
{
    m_bounds = bounds;
    m_form->SetBounds(m_bounds);
}

Point TrayProgram::ClickPoint(std::optional<Point> at) const
{
    return at ? *at : PanelCorner(m_toolkit.ScreenAt(m_toolkit.CursorPos()));
}

void TrayProgram::ShowPopup(std::optional<Point> at)
{
    m_notices->Withdraw();  // what it said is in the pop-up now
    if (m_form->Visible())
        m_form->Hide();
    const Point click = ClickPoint(at);
    // Decided before anything shows, so a broken stored date ends the click in the error
    // report; the fetch itself never holds up the pop-up.
    const bool due = m_engine.RefreshDue();
    m_popupClick = click;
    m_fetchAhead = due && !m_fetch.Running();
    LayoutPopup(click);
    m_form->Show();
    PopupShown();
    if (due)
        StartFetch(false);
    m_fetchAhead = false;
}

std::string TrayProgram::RatesCaption()
{
    std::string caption = m_engine.RatesCaption();
    if (caption.find(NoDataText) == std::string::npos)
        return caption;
    if (m_fetch.Running() || m_fetchAhead)
        caption += FetchingText(m_engine.Url) + "\r\n";
    else if (m_lastFailure)
        caption += *m_lastFailure + "\r\n";
    return caption;
}

void TrayProgram::ShowRatesChange()
{
    // A pop-up that is up gets the new text, its new size at the same place and a fresh hold.
    if (m_form->Visible())
        LayoutPopup(m_popupClick);
    else
        UpdateMenuRows(RatesCaption());
}

void TrayProgram::LayoutPopup(Point click)
{
    // Sized for the screen it shows on.
    const ScreenArea screen = m_toolkit.ScreenAt(click);
    m_ratesLabel->SetFont(ScaledForDpi(RatesFont, screen.dpi));
    m_makerLink->SetFont(ScaledForDpi(LinkFont, screen.dpi));
    UpdateRatesText();
    const Size text = m_ratesLabel->NaturalSize();
    m_ratesLabelBounds.width = text.width;
    m_ratesLabelBounds.height = text.height;
    m_ratesLabel->SetBounds(m_ratesLabelBounds);

    m_makerLinkBounds = {m_ratesLabelBounds.left, m_ratesLabelBounds.top + m_ratesLabelBounds.height,
                         m_ratesLabelBounds.width, ScaledForDpi(LinkHeight, screen.dpi)};
    m_makerLink->SetBounds(m_makerLinkBounds);

    // The labels sit inside the inner border on every side: the frame grows the pop-up, never
    // cuts the text.
    const Size size{m_ratesLabelBounds.width + 2 * InnerBorder,
                    m_ratesLabelBounds.height + m_makerLinkBounds.height + 2 * InnerBorder};
    const PopupPlacement placement = PlacePopup(size, click, screen, ScaledForDpi(PointerGap, screen.dpi));
    SetFormBounds(placement.bounds);

    // Switched off first so that a click during the hold starts a fresh five seconds.
    m_slideEnd = placement.slideEnd;
    m_slidesUp = placement.slidesUp;
    m_slideTimer->SetEnabled(false);
    m_slideTimer->SetInterval(HoldInterval);
    m_slideTimer->SetEnabled(true);
}

void TrayProgram::StartDueFetch()
{
    if (!m_fetch.Running() && m_engine.RefreshDue())
        StartFetch(false);
}

void TrayProgram::StartFetch(bool manual)
{
    // One download at a time: a fetch asked for while one runs is that one, and a Refresh among
    // them is answered when it ends.
    m_answerUser = m_answerUser || manual;
    m_fetch.StartOrJoin([this, manual] { return BeginFetch(manual); });
}

std::optional<BackgroundFetch<FetchResult>::Job> TrayProgram::BeginFetch(bool manual)
{
    m_automaticFetch = !manual;
    m_storedBefore = manual ? m_engine.StoredDay() : m_engine.BeginAutomaticFetch();
    if (!m_storedBefore && !m_fetchAhead)
        ShowRatesChange();  // the no-data caption says that it fetches
    // Refresh asks for the document whatever is stored; an automatic fetch only for a newer one.
    return [settings = SettingsForWorker(m_engine, m_cancelFetches), manual] {
        WorkerEngine worker(settings);
        return manual ? worker.engine.DownloadFile(settings.url, settings.ratesFile)
                      : worker.engine.AutomaticDownload();
    };
}

void TrayProgram::FetchDone(const std::optional<FetchResult>& fetched)
{
    FetchResult result = fetched.value_or(FetchResult());
    if (!fetched) {
        // A fetch that threw broke off with no cause of its own.
        result.failure = FetchFailure::Broken;
        result.host = HostOfUrl(m_engine.Url);
    }
    const bool answerUser = std::exchange(m_answerUser, false);
    if (m_automaticFetch)
        m_engine.EndAutomaticFetch(result, m_storedBefore);
    m_lastFailure.reset();
    if (!result.Ok())
        m_lastFailure = FetchFailureText(result);
    // New rates, or what the no-data caption says now, reach a pop-up that is up and the
    // menu's rows, which a host may be showing.
    ShowRatesChange();
    if (m_noTrayWindow)
        m_noTrayWindow->ShowRates(RatesCaption());
    m_notices->Update();
    // The written words first; the cause below them in the companion's wording.
    if (answerUser && result.Ok())
        m_toolkit.ShowMessage(ManualRefreshText(true));
    else if (answerUser)
        m_toolkit.ShowMessage(std::string(ManualRefreshText(false)) + "\n" + FetchFailureText(result),
                              MessageKind::Error);
}

bool TrayProgram::PointerOnPopup() const
{
    return Contains(m_bounds, m_toolkit.CursorPos());
}

void TrayProgram::RestartSlideTimer(int interval)
{
    m_slideTimer->SetEnabled(false);
    m_slideTimer->SetInterval(interval);
    m_slideTimer->SetEnabled(true);
}

void TrayProgram::SlideTimerTick()
{
    if (!m_form->Visible()) {
        m_slideTimer->SetEnabled(false);
        return;
    }
    // The pointer resting on the pop-up at the end of the hold keeps it still; the five seconds
    // start again once it has left. Not during the slide: that ends over the icon, where the
    // pointer that clicked it may still be. A click on the rates slides it away at once.
    if (m_slideTimer->Interval() == HoverInterval) {
        if (!PointerOnPopup())
            RestartSlideTimer(HoldInterval);
        return;
    }
    if (m_slideTimer->Interval() == HoldInterval && PointerOnPopup()) {
        RestartSlideTimer(HoverInterval);
        return;
    }
    if (m_slideTimer->Interval() == HoldInterval) {
        m_slideTimer->SetEnabled(false);
        m_slideTimer->SetInterval(SlideInterval);
        m_slideTimer->SetEnabled(true);
    }
    const bool sliding = m_slidesUp ? m_bounds.top + m_bounds.height > m_slideEnd : m_bounds.top < m_slideEnd;
    if (sliding) {
        Rect next = m_bounds;
        next.top += m_slidesUp ? -1 : 1;
        SetFormBounds(next);
        return;
    }
    m_form->Hide();
    m_slideTimer->SetEnabled(false);
}

void TrayProgram::RefreshTimerTick()
{
    StartDueFetch();
    // The stale mark and a fixing that did not come turn on the clock, not only on fetches.
    m_notices->Update();
}

// A tray that starts later takes the icon as before; the window stays until it is closed.
void TrayProgram::RatesLabelClick()
{
    m_slideTimer->SetEnabled(false);
    m_slideTimer->SetInterval(SlideInterval);
    m_slideTimer->SetEnabled(true);
}

void TrayProgram::MakerLinkClick()
{
    m_toolkit.OpenAddress(MakerAddress);
}

void TrayProgram::RefreshClick()
{
    StartFetch(true);
}

void TrayProgram::HistoryClick()
{
    if (!m_historyWindow)
        m_historyWindow = std::make_unique<HistoryWindow>(m_toolkit, *m_historySource);
    m_historyWindow->Open();
}

void TrayProgram::InvoiceRateClick()
{
    if (!m_invoiceRateWindow)
        m_invoiceRateWindow =
            std::make_unique<InvoiceRateWindow>(m_toolkit, *m_historySource, m_historySource->BankClock(),
                                                VatRateSetting{m_engine.VatRate, [this](const std::string& rate) {
                                                                   m_engine.VatRate = rate;
                                                                   m_engine.SaveVatRate(m_engine.SettingsPath());
                                                               }});
    m_invoiceRateWindow->Open();
}

void TrayProgram::AboutClick()
{
    if (m_aboutBox)
        m_aboutBox->ShowModal();
}

void TrayProgram::ExitClick()
{
    // What the workers fetch ends within a second, so the process ends with its icon.
    m_cancelFetches->store(true);
    m_toolkit.Terminate();
}

void TrayProgram::UpdateRatesText()
{
    const std::string caption = RatesCaption();
    m_ratesLabel->SetCaption(caption);
    // A screen reader reads the pop-up by its rates, as it shows.
    m_form->SetAccessibleName(NameFromCaption(caption));
    UpdateMenuRows(caption);
}

}  // namespace pelivar
