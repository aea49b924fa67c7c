#include "cli/PassedOverText.h"

#include "cli/TerminalText.h"

namespace pelivar {

std::string PassedOverText(const RatesHistory& history)
{
    std::string text;
    for (const UnreadableDocument& document : history.unreadable)
        text += TerminalText("pelivar-rates: the stored document " + document.file + " could not be read (" +
                             document.reason + "); its days are left out\n");
    for (const OtherYearsFixings& document : history.otherYears) {
        const bool one = document.count == 1;
        text += TerminalText("pelivar-rates: the stored document " + document.file + " lists " +
                             std::to_string(document.count) + (one ? " fixing" : " fixings") + " dated outside " +
                             std::to_string(document.year) + "; " + (one ? "it is" : "they are") + " left out\n");
    }
    return text;
}

std::string YearListText(const std::vector<int>& years)
{
    std::string list;
    for (const int year : years)
        list += (list.empty() ? "" : ", ") + std::to_string(year);
    return list;
}

}  // namespace pelivar
