#include "Program.h"

#include "AboutBoxUnit.h"
#include "CursVal.h"
#include "Options.h"

namespace pelivar {

int RunProgram(Toolkit& toolkit, Platform& platform)
{
    toolkit.SetTitle(ApplicationTitle(platform.folders->ExecutableName()));
    TFoAblak FoAblak(toolkit, platform);
    TOptionDlg OptionDlg(toolkit);
    TAboutBox AboutBox(toolkit);
    FoAblak.AttachDialogs(OptionDlg, AboutBox);
    return toolkit.Run();
    // Leaving the scope destroys the windows; the main window's FormDestroy saves the settings.
}

}  // namespace pelivar
