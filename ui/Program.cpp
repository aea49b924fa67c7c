#include "Program.h"

#include "AboutBox.h"
#include "OptionsDialog.h"
#include "TrayProgram.h"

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
