/*
 * Runs a tray icon that shows a small pop-up of rates on a left click and a menu on a right click.
 * The constructor creates the toolkit objects, routes their events through Handle and then runs
 * FormCreate to load settings; the destructor runs FormDestroy to save them. ShowPopup measures
 * the caption, places the form and starts m_timer1, after which Timer1Timer holds the form and
 * slides it away a pixel per tick. The interval of m_timer1 doubles as the state, HoldInterval for
 * waiting and SlideInterval for moving, while m_bounds, m_slideEnd and m_slidesUp carry the
 * position between ticks.
 */
#include "CursVal.h"

#include <cctype>
#include <exception>

#include "AboutBoxUnit.h"
#include "AboutTexts.h"
#include "DialogFit.h"
#include "EngineHistorySource.h"
#include "Errors.h"
#include "HistoryWindow.h"
#include "Options.h"
#include "PopupPlacement.h"

namespace pelivar {

namespace {

constexpr Color Maroon{128, 0, 0};
constexpr Color White{255, 255, 255};
// The pop-up's fonts at 96 dpi.
const Font RatesFont{"MS Sans Serif", 11, true, false};
const Font LinkFont{"MS Sans Serif", 11, false, true};
constexpr std::size_t TipCapacity = 63;  // the shell's 64-byte tip field, terminator included

// Shifts only the bytes a to z, independent of locale, so digits, separators and non-ASCII bytes
// pass through unchanged.
std::string UpperCaseAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// Drops the folder, cuts at the first dot and lowers all but the first character:
// "C:\Apps\CURSVAL.EXE" becomes "CURSVAL", then "Cursval". Without a dot, find returns npos and
// substr keeps the whole name.
std::string ApplicationTitle(const std::string& executableName)
{
    const std::size_t slash = executableName.find_last_of("/\\");
    std::string title = slash == std::string::npos ? executableName : executableName.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    // Starts at 1 so the first character keeps its case. The unsigned char cast matters because
    // tolower is undefined for negative values other than EOF.
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

std::string TrayTipText(const std::string& text)
{
    return text.substr(0, TipCapacity);
}

TFoAblak::TFoAblak(Toolkit& toolkit, Platform& platform)
    : m_toolkit(toolkit), m_engine(platform)
{
    m_trayIcon = m_toolkit.CreateTrayIcon();
    m_trayIcon->SetOnMouse(
        [this](TrayMouse message, std::optional<Point> at) { Handle([&] { TrayIconMessage(message, at); }); });

    m_form = m_toolkit.CreatePopupForm();
    m_form->SetInnerBorder(InnerBorder);
    m_form->SetOnActivate([this] { Handle([this] { FormActivate(); }); });

    m_panel1 = m_form->CreateLabel();
    m_panel1->SetColors(White, Maroon);
    m_panel1->SetFont(RatesFont);
    m_panel1->SetAlignment(Alignment::Left);
    m_panel1->SetOnClick([this] { Handle([this] { Panel1Click(); }); });
    // Left and top stay zero from here on; ShowPopup fills in only the width and height.
    m_panel1Bounds = {0, 0, 0, 0};

    m_lblLink = m_form->CreateLabel();
    m_lblLink->SetCaption(MakerName);
    m_lblLink->SetColors(White, Maroon);
    m_lblLink->SetFont(LinkFont);
    m_lblLink->SetAlignment(Alignment::Center);
    m_lblLink->SetHandCursor(true);
    m_lblLink->SetHint(MakerAddress);
    m_lblLink->SetOnClick([this] { Handle([this] { lblLinkClick(); }); });
    m_lblLinkBounds = {0, 24, 57, LinkHeight};
    m_lblLink->SetBounds(m_lblLinkBounds);

    m_timer1 = m_toolkit.CreateTimer();
    m_timer1->SetInterval(SlideInterval);
    m_timer1->SetOnTick([this] { Handle([this] { Timer1Timer(); }); });

    m_timer2 = m_toolkit.CreateTimer();
    m_timer2->SetInterval(AutoRefreshInterval);
    m_timer2->SetOnTick([this] { Handle([this] { Timer2Timer(); }); });

    m_popupMenu1 = m_toolkit.CreatePopupMenu();
    m_popupMenu1->SetItems({
        {"&Refresh", [this] { Handle([this] { Refresh1Click(); }); }},
        {"&History", [this] { Handle([this] { History1Click(); }); }},
        {"&Options", [this] { Handle([this] { Options1Click(); }); }},
        {"&About", [this] { Handle([this] { About1Click(); }); }},
        {"&Exit", [this] { Handle([this] { Exit1Click(); }); }},
    });
    // Tray hosts that draw the menu themselves need it before the first click.
    m_trayIcon->SetContextMenu(*m_popupMenu1);

    m_historySource = std::make_unique<EngineHistorySource>(platform, m_engine);
    // Connected before FormCreate runs, so a tip the engine reports from then on reaches the icon,
    // cut to length.
    m_engine.TrayTip = [this](const std::string& tip) { m_trayIcon->SetTip(TrayTipText(tip)); };

    Handle([this] { FormCreate(); });
}

TFoAblak::~TFoAblak()
{
    // Destructors are noexcept by default, so an exception escaping from the save would end the
    // program; Handle turns it into a report.
    Handle([this] { FormDestroy(); });
}

// Keeps only the addresses, so both dialogs must outlive their last use from the menu. Until this
// is called, Options and About do nothing.
void TFoAblak::AttachDialogs(TOptionDlg& optionDlg, TAboutBox& aboutBox)
{
    m_optionDlg = &optionDlg;
    m_aboutBox = &aboutBox;
}

// Catches only exceptions derived from std::exception. The handler stops where it threw, and
// whatever it had already changed stays changed.
void TFoAblak::Handle(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        m_toolkit.ShowErrorReport(ErrorReportText(error.what()));
    }
}

void TFoAblak::FormCreate()
{
    m_trayIcon->Add(TrayTipText(m_toolkit.Title()));
    m_toolkit.HideApplicationWindow();
    // Top-most, focus-less and off the task bar are properties of the toolkit's pop-up form.

    // The engine was built with the state defaults. Without an installer nobody else
    // creates the program folder, and without it the settings could never be saved.
    m_engine.PrepareProgramFolder();
    // An empty folder means there is nowhere to read settings from, so the defaults stay.
    // AutoRefresh must be read after the load, which may change it.
    if (!m_engine.GetAppDataFolder().empty()) {
        m_engine.LoadSettings(m_engine.SettingsPath());
        m_timer2->SetEnabled(m_engine.AutoRefresh);
    }
}

void TFoAblak::FormDestroy()
{
    if (m_destroyed)
        return;
    // Set before the save, so a second call does nothing even if the first one threw.
    m_destroyed = true;
    // The icon goes whatever the save does.
    struct RemoveIcon {
        // The destructor also runs during unwinding, so after a failed save the icon is gone
        // before Handle shows the report.
        TrayIcon& icon;
        ~RemoveIcon() { icon.Remove(); }
    } removeIcon{*m_trayIcon};
    if (!m_engine.GetAppDataFolder().empty())
        m_engine.SaveSettings(m_engine.SettingsPath());
}

void TFoAblak::FormActivate()
{
    m_toolkit.HideApplicationWindow();
}

void TFoAblak::FormShow()
{
    m_toolkit.HideApplicationWindow();
}

void TFoAblak::TrayIconMessage(TrayMouse message, std::optional<Point> at)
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

void TFoAblak::SetFormBounds(const Rect& bounds)
{
    m_bounds = bounds;
    m_form->SetBounds(m_bounds);
}

// Without a click position, uses the panel corner of the screen the cursor is on. Callers take the
// point before CheckRefresh, so moving the mouse during that call cannot shift it.
Point TFoAblak::ClickPoint(std::optional<Point> at) const
{
    return at ? *at : PanelCorner(m_toolkit.ScreenAt(m_toolkit.CursorPos()));
}

void TFoAblak::ShowPopup(std::optional<Point> at)
{
    if (m_form->Visible())
        m_form->Hide();
    const Point click = ClickPoint(at);
    m_engine.CheckRefresh();

    // Sized for the screen it shows on.
    const ScreenArea screen = m_toolkit.ScreenAt(click);
    m_panel1->SetFont(ScaledForDpi(RatesFont, screen.dpi));
    m_lblLink->SetFont(ScaledForDpi(LinkFont, screen.dpi));
    UpdateRatesText();
    // The natural size depends on both font and caption, so those must be set first.
    const Size text = m_panel1->NaturalSize();
    m_panel1Bounds.width = text.width;
    m_panel1Bounds.height = text.height;
    m_panel1->SetBounds(m_panel1Bounds);

    // The link sits directly under the rates at the same width: text of 120 by 65 puts it at top
    // 65, and the form becomes 65 plus the link height.
    m_lblLinkBounds = {m_panel1Bounds.left, m_panel1Bounds.top + m_panel1Bounds.height, m_panel1Bounds.width,
                       ScaledForDpi(LinkHeight, screen.dpi)};
    m_lblLink->SetBounds(m_lblLinkBounds);

    const Size size{m_panel1Bounds.width, m_panel1Bounds.height + m_lblLinkBounds.height};
    const PopupPlacement placement = PlacePopup(size, click, screen, ScaledForDpi(PointerGap, screen.dpi));
    SetFormBounds(placement.bounds);
    m_form->Show();
    FormShow();

    // Switched off first so that a click during the hold starts a fresh five seconds.
    m_slideEnd = placement.slideEnd;
    m_slidesUp = placement.slidesUp;
    m_timer1->SetEnabled(false);
    m_timer1->SetInterval(HoldInterval);
    m_timer1->SetEnabled(true);
}

void TFoAblak::OpenMenu(std::optional<Point> at)
{
    // Hiding the form leaves m_timer1 running; its next tick finds the form hidden and stops it.
    if (m_form->Visible())
        m_form->Hide();
    m_form->BringToFront();
    const Point click = ClickPoint(at);
    m_engine.CheckRefresh();
    m_popupMenu1->Popup(click);
}

void TFoAblak::Timer1Timer()
{
    if (!m_form->Visible()) {
        m_timer1->SetEnabled(false);
        return;
    }
    // The first tick after the hold changes to the sliding speed and falls through, so it also
    // makes the first move.
    if (m_timer1->Interval() == HoldInterval) {
        m_timer1->SetEnabled(false);
        m_timer1->SetInterval(SlideInterval);
        m_timer1->SetEnabled(true);
    }
    // Sliding up tests the bottom edge, sliding down the top edge. Going down from top 700 to an
    // end of 703, three ticks move the form and the fourth hides it.
    const bool sliding = m_slidesUp ? m_bounds.top + m_bounds.height > m_slideEnd : m_bounds.top < m_slideEnd;
    if (sliding) {
        Rect next = m_bounds;
        next.top += m_slidesUp ? -1 : 1;
        SetFormBounds(next);
        return;
    }
    m_form->Hide();
    m_timer1->SetEnabled(false);
}

void TFoAblak::Timer2Timer()
{
    m_engine.CheckRefresh();
}

// Leaving HoldInterval cuts the hold short, so the next tick already slides the form.
void TFoAblak::Panel1Click()
{
    m_timer1->SetEnabled(false);
    m_timer1->SetInterval(SlideInterval);
    m_timer1->SetEnabled(true);
}

void TFoAblak::lblLinkClick()
{
    m_toolkit.OpenAddress(MakerAddress);
}

void TFoAblak::Refresh1Click()
{
    // Downloads at once without going through CheckRefresh. The pop-up's caption is rebuilt when
    // ShowPopup next runs.
    const bool ok = m_engine.DownloadFile(m_engine.Url, m_engine.RatesFile);
    m_toolkit.ShowMessage(ok ? "Successfully refreshed!" : "Error! Tray again to refresh!");
}

void TFoAblak::History1Click()
{
    // Created on first use and then kept, so later clicks reopen the same window.
    if (!m_historyWindow)
        m_historyWindow = std::make_unique<HistoryWindow>(m_toolkit, *m_historySource);
    m_historyWindow->Open();
}

void TFoAblak::Options1Click()
{
    // The menu still opens while the dialog is up; a second copy of it would overwrite what
    // the user is typing in the first.
    if (!m_optionDlg || m_optionDlg->Showing())
        return;
    // The dialog works on copies, so closing it with anything but mrOk leaves the engine's values
    // untouched.
    m_optionDlg->txtCursVal = m_engine.Currencies;
    m_optionDlg->SetTime(m_engine.RefreshTime);
    if (m_optionDlg->ShowModal() != mrOk)
        return;
    // Typing "eur" stores "EUR". The new values take effect in the engine even when there is no
    // folder to save them in.
    m_engine.Currencies = UpperCaseAscii(m_optionDlg->txtCursVal);
    m_engine.RefreshTime = m_optionDlg->dtpTime;
    if (!m_engine.GetAppDataFolder().empty())
        m_engine.SaveSettings(m_engine.SettingsPath());
}

void TFoAblak::About1Click()
{
    if (m_aboutBox && !m_aboutBox->Showing())
        m_aboutBox->ShowModal();
}

void TFoAblak::Exit1Click()
{
    // Saves nothing here; FormDestroy does that when this object is destroyed.
    m_toolkit.Terminate();
}

// Changes only the caption, so the caller must measure and lay out the labels again afterwards, as
// ShowPopup does.
void TFoAblak::UpdateRatesText()
{
    m_panel1->SetCaption(m_engine.RatesCaption());
}

}  // namespace pelivar
