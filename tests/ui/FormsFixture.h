#pragma once
// The tray program's forms on the fake toolkit, with the real files, XML and HTTP back ends,
// a fixed clock and a throw-away application-data folder.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AboutBox.h"
#include "TrayProgram.h"
#include "DateTime.h"
#include "FakeToolkit.h"
#include "OptionsDialog.h"
#include "TestSupport.h"

namespace pelivar::test {

// An address on loopback where nothing listens: fetches from it fail at once.
inline std::string ClosedPortUrl()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/nbrfxrates.xml";
}

class FormsFixture : public ::testing::Test {
protected:
    static constexpr double Today = 46371;  // 2026-12-15

    FormsFixture()
    {
        // Before the default refresh time of day: clicks fetch nothing.
        clock = &InstallFakeClock(platform, Today + EncodeTime(10, 0, 0));
        toolkit.SetTitle("Pelivar");
    }

    // Creates the tray program (Start runs) and hands it the dialogs.
    void Start()
    {
        form = std::make_unique<TrayProgram>(toolkit, platform);
        form->AttachDialogs(optionDlg, aboutBox);
        form->Engine().Url = ClosedPortUrl();
    }

    // Past the refresh time of day: a click fetches unless the stored document is from today.
    void AfterRefreshTime() { clock->now = Today + EncodeTime(14, 0, 0); }

    std::string ProgramFolder() const { return home / "Pelivar"; }
    std::string SettingsFile() const { return home / "Pelivar/exval.ini"; }
    std::string RatesFile() const { return home / "Pelivar/exrate.xml"; }
    void WriteSettings(const std::string& text)
    {
        CreateProgramFolder();
        WriteBytes(SettingsFile(), text);
    }
    void CreateProgramFolder() { platform.folders->CreateFolder(ProgramFolder()); }

    RatesEngine& Engine() { return form->Engine(); }
    FakePopupForm& Popup() { return toolkit.Form(); }
    // Created in this order by the tray program.
    FakeLabel& RatesLabel() { return toolkit.LabelAt(0); }
    FakeLabel& MakerLink() { return toolkit.LabelAt(1); }
    FakeTimer& SlideTimer() { return toolkit.TimerAt(0); }
    FakeTimer& RefreshTimer() { return toolkit.TimerAt(1); }

    bool Logged(const std::string& prefix) const
    {
        return std::any_of(toolkit.log.begin(), toolkit.log.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    TempFolder home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.Path()};
    Platform platform = MakePlatform();
    FakeClock* clock = nullptr;
    FakeToolkit toolkit;
    OptionsDialog optionDlg{toolkit};
    AboutBox aboutBox{toolkit};
    std::unique_ptr<TrayProgram> form;
};

}  // namespace pelivar::test
