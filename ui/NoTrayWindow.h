#pragma once
// The window the program shows where no tray shows its icon (GNOME without the AppIndicator
// extension, a bare window manager): the rates as the pop-up shows them, the menu's commands as
// buttons, and a line saying why the window is there. Closing it hides it; a later start of the
// program shows it again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Command.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// What the window says about the missing tray; on GNOME also what shows the icon there.
std::vector<std::string> NoTrayNotice(bool gnome);
// True when the desktop named by XDG_CURRENT_DESKTOP ("ubuntu:GNOME", may be null) is GNOME.
bool IsGnomeDesktop(const char* currentDesktop);

class NoTrayWindow {
public:
    // Creates the window, hidden.
    NoTrayWindow(Toolkit& toolkit, std::vector<Command> commands, bool gnome);
    NoTrayWindow(const NoTrayWindow&) = delete;
    NoTrayWindow& operator=(const NoTrayWindow&) = delete;

    // Shows the window with these rates (the pop-up's caption); a shown one comes to the front.
    void Open(const std::string& caption);
    // New rates, shown at once where the window is up and at its next opening otherwise.
    void ShowRates(const std::string& caption);
    bool Visible() const { return m_window->Visible(); }
    // The rate lines it shows.
    const std::vector<std::string>& RateLines() const { return m_rateLines; }

private:
    void Layout();

    Toolkit& m_toolkit;
    std::unique_ptr<FormWindow> m_window;
    std::vector<std::unique_ptr<Label>> m_rates;
    std::vector<std::string> m_rateLines;
    std::vector<std::unique_ptr<Label>> m_notice;
    std::vector<std::string> m_noticeLines;
    std::vector<std::unique_ptr<FormButton>> m_buttons;
    std::vector<Command> m_commands;
};

}  // namespace pelivar
