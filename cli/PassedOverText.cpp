#include "cli/PassedOverText.h"

#include "cli/TerminalText.h"

namespace pelivar {

std::string PassedOverText(const RatesHistory& history)
{
    std::string text;
    for (const UnreadableDocument& document : history.unreadable)
        text += TerminalText("pelivar-rates: the stored document " + document.file + " could not be read (" +
                             document.reason + "); its days are left out\n");
    return text;
}

}  // namespace pelivar
