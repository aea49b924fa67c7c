// pelivar: the tray program showing the National Bank of Romania's daily exchange rates.

#include <clocale>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/InstanceLock.h"
#include "engine/Platform.h"
#include "engine/Translation.h"
#include "ui/Program.h"
#include "ui/toolkit/Toolkit.h"

int main(int argc, char** argv)
{
    // The refresh time is written and read in the user's time format.
    std::setlocale(LC_ALL, "");
    pelivar::Platform platform = pelivar::MakePlatform();
    const pelivar::RatesEngine settings(platform);
    const std::string programFolder = settings.ProgramFolder();
    // Chosen once, before anything is shown and before the toolkit, whose own texts follow it.
    pelivar::UseLanguage(settings.ChosenLanguage(pelivar::UserLanguage()));
    // Held until the program ends, past the settings' save at exit.
    const std::unique_ptr<pelivar::InstanceLock> instance = pelivar::ClaimInstanceLock(programFolder);
    std::unique_ptr<pelivar::Toolkit> toolkit = pelivar::MakeToolkit(argc, argv);
    if (!toolkit)
        return 1;
    if (!instance) {
        // Started again from the menu or the app grid: the running program shows itself.
        if (toolkit->AskRunningProgram(pelivar::InstanceLockName(programFolder)))
            return 0;
        std::fputs("pelivar: already running, but the running program does not answer\n", stderr);
        return 1;
    }
    return pelivar::RunProgram(*toolkit, platform);
}
