#include "ui/Program.h"

#include "ui/AboutBox.h"
#include "ui/OptionsDialog.h"
#include "ui/TrayProgram.h"

namespace pelivar {

int RunProgram(Toolkit& toolkit, Platform& platform)
{
    toolkit.SetTitle(ApplicationTitle(platform.folders->ExecutableName()));
    TrayProgram trayProgram(toolkit, platform);
    OptionsDialog optionsDialog(toolkit);
    AboutBox aboutBox(toolkit);
    trayProgram.AttachDialogs(optionsDialog, aboutBox);
    return toolkit.Run();
    // Leaving the scope destroys the windows; the tray program's Shutdown saves the settings.
}

}  // namespace pelivar
