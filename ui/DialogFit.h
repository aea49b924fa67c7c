#pragma once
// The dialogs' written layouts grown to the texts they show in the running system's font and
// locale: the written sizes and positions are the minimum; a control too small for its text
// grows, the controls after it move right or down, and the dialog grows with them.

#include "toolkit/Toolkit.h"

namespace pelivar {

OptionsDialogArgs FitOptionsDialog(const OptionsDialogArgs& written, const Toolkit& toolkit);
AboutBoxArgs FitAboutBox(const AboutBoxArgs& written, const Toolkit& toolkit);

}  // namespace pelivar
