#pragma once
// The tray program's forms on the fake toolkit and the fake services: a fixed clock, the
// application-data folder in a throw-away folder, and web answers by address (any address the
// test names no answer for is dead). Files, profiles and XML are the build's own back ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ui/AboutBox.h"
#include "engine/DateTime.h"
#include "tests/fake/FakePlatform.h"
#include "tests/fake/FakeToolkit.h"
#include "ui/OptionsDialog.h"
#include "tests/support/TestSupport.h"
#include "ui/TrayProgram.h"

namespace pelivar::test {

class FormsFixture : public ::testing::Test {
protected:
    FormsFixture() { toolkit.SetTitle("Pelivar"); }

    // Creates the tray program (Start runs) and hands it the dialogs.
    void Start()
    {
        form = std::make_unique<TrayProgram>(toolkit, platform);
        form->AttachDialogs(optionDlg, aboutBox);
        form->Engine().Url = RatesUrl;
        form->Engine().MakeWorkerPlatform = [this] { return fakes.Worker(); };
    }

    // Past the refresh time of day: a click fetches unless the stored document is from today.
    void AfterRefreshTime() { fakes.clock.now = Today() + EncodeTime(14, 0, 0); }
    // The bank's answer to the next fetches.
    void Serve(const std::string& body, int status = 200) { fakes.http.answers[RatesUrl] = {status, body}; }

    std::string InProgramFolder(const std::string& name) const
    {
        return ProgramFolder() + fakes.folders.PathSeparator() + name;
    }
    std::string ProgramFolder() const { return fakes.folders.appData + fakes.folders.PathSeparator() + "Pelivar"; }
    std::string SettingsFile() const { return InProgramFolder("exval.ini"); }
    std::string RatesFile() const { return InProgramFolder("exrate.xml"); }
    void WriteSettings(const std::string& text)
    {
        CreateProgramFolder();
        WriteBytes(SettingsFile(), text);
    }
    void CreateProgramFolder() { fakes.folders.CreateFolder(ProgramFolder()); }

    RatesEngine& Engine() { return form->Engine(); }
    FakePopupForm& Popup() { return toolkit.Form(); }
    // Created in this order by the tray program.
    FakeLabel& RatesLabel() { return toolkit.LabelFor("rates"); }
    FakeLabel& MakerLink() { return toolkit.LabelFor("maker link"); }
    FakeTimer& SlideTimer() { return toolkit.TimerFor("slide"); }
    FakeTimer& RefreshTimer() { return toolkit.TimerFor("refresh"); }

    bool Logged(const std::string& prefix) const
    {
        return std::any_of(toolkit.log.begin(), toolkit.log.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    static constexpr const char* RatesUrl = "http://rates.test/nbrfxrates.xml";
    TempFolder home;
    // Before the default refresh time of day: clicks fetch nothing.
    FakePlatform fakes{home.Path(), Today() + EncodeTime(10, 0, 0)};
    Platform& platform = fakes.platform;
    FakeToolkit toolkit;
    OptionsDialog optionDlg{toolkit};
    AboutBox aboutBox{toolkit};
    std::unique_ptr<TrayProgram> form;
};

}  // namespace pelivar::test
