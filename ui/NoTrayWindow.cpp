/*
 * Lists the current rates in a window, above a notice about the missing tray and a row of command
 * buttons. The constructor makes the notice and the buttons once, while ShowRates replaces the
 * rate labels when their lines change and then calls Layout. Labels and buttons are matched to
 * their texts by index, so each pair of lists must be filled in the same order.
 */
#include "ui/NoTrayWindow.h"

#include <algorithm>
#include <string_view>

#include "engine/Translation.h"
#include "ui/AboutTexts.h"
#include "ui/RowLayout.h"
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

std::vector<std::string> NoTrayNotice(bool gnome)
{
    // Each entry becomes a label of its own, so the GNOME advice is one sentence split over two
    // entries whose order matters.
    if (!gnome)
        return {Tr("No tray was found to show the icon in: the rates are shown here.")};
    return {Tr("No tray was found to show the icon in: the rates are shown here."),
            Tr("On GNOME the AppIndicator extension shows the icon: install the package"),
            Tr("gnome-shell-extension-appindicator and switch it on in Extensions.")};
}

bool IsGnomeDesktop(const char* currentDesktop)
{
    if (currentDesktop == nullptr)
        return false;
    // A colon-separated list of names, such as "ubuntu:GNOME".
    std::string_view names(currentDesktop);
    // Whole names are compared, case included. For "ubuntu:GNOME" the first pass looks at
    // "ubuntu", the second at "GNOME" and returns true.
    while (!names.empty()) {
        const std::size_t colon = names.find(':');
        if (names.substr(0, colon) == "GNOME")
            return true;
        // After the last name there is no colon, and npos + 1 would wrap to 0 and give the same
        // text again, so that case empties the list to end the loop.
        names = colon == std::string_view::npos ? std::string_view() : names.substr(colon + 1);
    }
    return false;
}

NoTrayWindow::NoTrayWindow(Toolkit& toolkit, std::vector<Command> commands, bool gnome)
    : m_toolkit(toolkit),
      m_window(toolkit.CreateFormWindow()),
      m_noticeLines(NoTrayNotice(gnome)),
      m_commands(std::move(commands))
{
    for (const std::string& line : m_noticeLines) {
        m_notice.push_back(m_window->CreateLabel());
        m_notice.back()->SetCaption(line);
    }
    // Esc closes the window, as its close box does: the program runs on.
    m_window->SetOnCloseKey([this] { m_window->Hide(); });
    // Reads the member, as the commands parameter has been moved from by now.
    for (const Command& command : m_commands) {
        m_buttons.push_back(m_window->CreateButton());
        m_buttons.back()->SetText(command.caption);
        m_buttons.back()->SetOnClick(command.run);
    }
}

void NoTrayWindow::Open(const std::string& caption)
{
    // The product's name, as the app grid's entry shows it: the window stands in for that entry's
    // icon (the executable's name, "pelivar" on Linux, is the message boxes' caption).
    m_window->SetTitle(ProductNameText);
    ShowRates(caption);
    m_window->Show();
}

void NoTrayWindow::ShowRates(const std::string& caption)
{
    std::vector<std::string> lines;
    for (std::string_view line : CaptionLines(caption))
        if (!line.empty())
            lines.emplace_back(line);
    // Unchanged lines keep their labels. The second test lets a first call with no lines still
    // reach Layout, which gives the window its size.
    if (lines == m_rateLines && !m_rates.empty())
        return;
    m_rateLines = std::move(lines);
    // One text per line: the dialogs' texts are measured a line at a time.
    m_rates.clear();
    for (const std::string& line : m_rateLines) {
        m_rates.push_back(m_window->CreateLabel());
        m_rates.back()->SetCaption(line);
    }
    Layout();
}

void NoTrayWindow::Layout()
{
    const int dpi = std::max(96, m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi);
    const auto measure = [this](DialogControl control, const std::string& text) {
        return m_toolkit.MeasureControl(control, text, nullptr);
    };
    RowLayout layout(12 * dpi / 96, 6 * dpi / 96);
    for (std::size_t i = 0; i < m_rates.size(); ++i)
        m_rates[i]->SetBounds(layout.Row({measure(DialogControl::Label, m_rateLines[i])})[0]);
    layout.Skip(8 * dpi / 96);
    for (std::size_t i = 0; i < m_notice.size(); ++i)
        m_notice[i]->SetBounds(layout.Row({measure(DialogControl::Label, m_noticeLines[i])})[0]);
    layout.Skip(8 * dpi / 96);
    std::vector<Size> sizes;
    for (const Command& command : m_commands)
        sizes.push_back(measure(DialogControl::Button, command.caption));
    // The buttons share one row, measured from the commands they were made from, so placed has one
    // rectangle per button.
    const std::vector<Rect> placed = layout.Row(sizes);
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetBounds(placed[i]);
    m_window->SetClientSize(layout.Client());
}

}  // namespace pelivar
