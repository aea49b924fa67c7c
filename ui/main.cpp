// pelivar: the tray program showing the National Bank of Romania's daily exchange rates.

#include <clocale>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/InstanceLock.h"
#include "engine/Platform.h"
#include "ui/Program.h"
#include "ui/toolkit/Toolkit.h"

int main(int argc, char** argv)
{
    // The refresh time is written and read in the user's time format.
    std::setlocale(LC_ALL, "");
    pelivar::Platform platform = pelivar::MakePlatform();
    // Held until the program ends, past the settings' save at exit.
    const std::unique_ptr<pelivar::InstanceLock> instance =
        pelivar::ClaimInstanceLock(pelivar::RatesEngine(platform).ProgramFolder());
    if (!instance) {
        std::fputs("pelivar: already running: its icon is in the tray\n", stderr);
        return 0;
    }
    std::unique_ptr<pelivar::Toolkit> toolkit = pelivar::MakeToolkit(argc, argv);
    if (!toolkit)
        return 1;
    return pelivar::RunProgram(*toolkit, platform);
}
