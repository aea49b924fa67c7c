#pragma once
// Sizes written for 96 dpi, scaled to a screen's dpi; and the dialogs' written layouts grown to the texts they show in
// the running system's font and locale: the written sizes and positions are the minimum; a control too small for its
// text grows, the controls after it move right or down, and the dialog grows with them.

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

int ScaledForDpi(int pixels, int dpi);
Font ScaledForDpi(Font font, int dpi);
OptionsDialogArgs ScaledForDpi(OptionsDialogArgs args, int dpi);
AboutBoxArgs ScaledForDpi(AboutBoxArgs args, int dpi);

OptionsDialogArgs FitOptionsDialog(const OptionsDialogArgs& written, const Toolkit& toolkit);
AboutBoxArgs FitAboutBox(const AboutBoxArgs& written, const Toolkit& toolkit);

}  // namespace pelivar
