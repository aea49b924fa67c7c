// The tray program's menu and the window that stands in for the tray where there is none (the
// rows they show and the commands they run), and what other starts and the system ask of it.

#include "ui/TrayProgram.h"

#include <algorithm>
#include <cstdlib>

#include "engine/AsciiText.h"
#include "engine/InstanceLock.h"
#include "engine/RomanianNumber.h"
#include "engine/Translation.h"
#include "ui/NoTrayWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

namespace {

// The rate a row of the caption shows ("   1 EUR= 5.0960", in Romanian "5,0960"), in Romanian
// form ("5,0960") in every language; for "100 HUF= 1.2711" the rate per 100, as published.
// Nothing for the other rows.
std::optional<std::string> RateOfRow(std::string_view row)
{
    const std::size_t mark = row.rfind("= ");
    if (mark == std::string_view::npos)
        return std::nullopt;
    std::string rate(row.substr(mark + 2));
    std::replace(rate.begin(), rate.end(), ',', '.');
    return RomanianRateText(rate);
}

}  // namespace

std::vector<Command> TrayProgram::Commands()
{
    const auto run = [this](void (TrayProgram::*click)()) {
        return [this, click] { Handle([this, click] { (this->*click)(); }); };
    };
    return {{Tr("&Refresh"), run(&TrayProgram::RefreshClick)},
            {Tr("&History"), run(&TrayProgram::HistoryClick)},
            {Tr("&Invoice rate..."), run(&TrayProgram::InvoiceRateClick)},
            {Tr("&Options"), run(&TrayProgram::OptionsClick)},
            {Tr("&About"), run(&TrayProgram::AboutClick)},
            {Tr("&Exit"), run(&TrayProgram::ExitClick)}};
}

void TrayProgram::OpenMenu(std::optional<Point> at)
{
    m_notices->Withdraw();  // the menu's rows say what it said
    if (m_form->Visible())
        m_form->Hide();
    m_form->BringToFront();
    const Point click = ClickPoint(at);
    // Started before the menu opens, as a menu may hold the thread until it closes.
    StartDueFetch();
    // Read afresh: the companion may have replaced the document, Options changed the currencies.
    UpdateMenuRows(RatesCaption());
    m_trayMenu->Popup(click);
}

// The menu starts with the rates themselves: on hosts that open the menu on a left click
// (GNOME's AppIndicator) that one click shows them. They are ordinary rows, so that they read
// well and the keyboard reaches them; a rate row copies its rate, as Invoice rate's Copy does.
void TrayProgram::UpdateMenuRows(const std::string& caption)
{
    std::vector<MenuItem> rows;
    for (std::string_view line : CaptionLines(caption)) {
        if (line.empty())
            continue;
        std::function<void()> copy;
        if (const std::optional<std::string> rate = RateOfRow(line))
            copy = [this, rate = *rate] { Handle([&] { m_toolkit.CopyText(rate); }); };
        rows.push_back({std::string(line), std::move(copy), MenuItemKind::Text});
    }
    rows.push_back({"", nullptr, MenuItemKind::Separator});
    for (Command& command : Commands())
        rows.push_back({std::move(command.caption), std::move(command.run)});
    m_trayMenu->SetItems(std::move(rows));
}

void TrayProgram::TrayCheckTimerTick()
{
    m_trayCheckTimer->SetEnabled(false);
    if (!m_trayIcon->InTray())
        OpenNoTrayWindow();
}

void TrayProgram::AnswerTheSystem()
{
    m_toolkit.AnswerLaterStarts(InstanceLockName(m_engine.ProgramFolder()),
                                [this] { Handle([this] { LaterStart(); }); });
    // The session's end may end the process once this returns: the settings are saved first.
    m_toolkit.SetOnSystemEnd([this] {
        Handle([this] {
            ExitClick();
            Shutdown();
        });
    });
}

// The app grid or the menu entry started the program again: it shows itself where it can be seen.
void TrayProgram::LaterStart()
{
    if (m_trayIcon->InTray())
        ShowPopup(std::nullopt);
    else
        OpenNoTrayWindow();
}

void TrayProgram::OpenNoTrayWindow()
{
    if (!m_noTrayWindow)
        m_noTrayWindow =
            std::make_unique<NoTrayWindow>(m_toolkit, Commands(), IsGnomeDesktop(std::getenv("XDG_CURRENT_DESKTOP")));
    // The refresh check of a click on the icon: the window shows the stored rates at once.
    const bool due = m_engine.RefreshDue();
    m_noTrayWindow->Open(RatesCaption());
    if (due)
        StartDueFetch();
}

void TrayProgram::OptionsClick()
{
    // The menu still opens while the dialog is up: the open one comes to the front.
    if (!m_optionsDialog)
        return;
    m_optionsDialog->currencies = m_engine.Currencies;
    m_optionsDialog->SetTime(m_engine.RefreshTime);
    m_optionsDialog->notify = m_engine.Notify;
    m_optionsDialog->thresholds = m_engine.Thresholds;
    m_optionsDialog->topBarCurrency = m_engine.TopBarCurrency;
    if (m_optionsDialog->ShowModal() != ModalResult::Ok)
        return;
    m_engine.Currencies = UpperCaseAscii(m_optionsDialog->currencies);
    m_engine.RefreshTime = m_optionsDialog->refreshTime;
    m_engine.Notify = m_optionsDialog->notify;
    m_engine.Thresholds = m_optionsDialog->thresholds;
    m_engine.TopBarCurrency = UpperCaseAscii(m_optionsDialog->topBarCurrency);
    if (!m_engine.GetAppDataFolder().empty())
        m_engine.SaveSettings(m_engine.SettingsPath());
    EnableRefreshTimer();
    m_notices->Update();
}

}  // namespace pelivar
