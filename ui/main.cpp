// pelivar: the tray program showing the National Bank of Romania's daily exchange rates.

#include <clocale>

#include "Platform.h"
#include "Program.h"
#include "toolkit/Toolkit.h"

int main(int argc, char** argv)
{
    // The refresh time is written and read in the user's time format.
    std::setlocale(LC_ALL, "");
    std::unique_ptr<pelivar::Toolkit> toolkit = pelivar::MakeToolkit(argc, argv);
    if (!toolkit)
        return 1;
    pelivar::Platform platform = pelivar::MakePlatform();
    return pelivar::RunProgram(*toolkit, platform);
}
