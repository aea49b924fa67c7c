/*
 * Words the warnings about stored documents that a history read left out, and joins years into a
 * list for messages about failed fetches; empty input gives an empty string.
 */
#include "cli/PassedOverText.h"

#include "cli/TerminalText.h"
#include "engine/Translation.h"

namespace pelivar {

std::string PassedOverText(const RatesHistory& history)
{
    std::string text;
    // The whole line is cleaned, not only its arguments: the pattern's closing newline survives,
    // while an escape character in a file name or reason becomes '?'.
    for (const UnreadableDocument& document : history.unreadable)
        text += TerminalText("pelivar-rates: " +
                             FormatText(Tr("the stored document {0} could not be read ({1}); its days are left out\n"),
                                        {document.file, document.reason}));
    for (const OtherYearsFixings& document : history.otherYears) {
        const char* pattern =
            document.count == 1
                ? Tr("the stored document {0} lists {1} fixing dated outside {2}; it is left out\n")
                : Tr("the stored document {0} lists {1} fixings dated outside {2}; they are left out\n");
        text += TerminalText("pelivar-rates: " + FormatText(pattern, {document.file, std::to_string(document.count),
                                                                      std::to_string(document.year)}));
    }
    return text;
}

std::string YearListText(const std::vector<int>& years)
{
    std::string list;
    // The separator goes in front of every year but the first, so none trails.
    for (const int year : years)
        list += (list.empty() ? "" : ", ") + std::to_string(year);
    return list;
}

}  // namespace pelivar
