#pragma once
// The names a screen reader reads, made from what the windows show.

#include <string>
#include <string_view>

#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

// A control's name from the label beside it: the label's text without its access-key marks
// and its closing colon ("&Currencies:" names "Currencies").
inline std::string NameFromLabel(std::string_view caption)
{
    std::string name;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;  // "&&" stands for one "&"
        name += caption[i];
    }
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.pop_back();
    return name;
}

// A caption of several lines read as one name: its lines that say something, trimmed, joined by
// ", " (by a blank after a line that ends in a colon, which the next one continues).
inline std::string NameFromCaption(std::string_view caption)
{
    std::string name;
    for (std::string_view line : CaptionLines(caption)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);
        if (!name.empty())
            name += name.back() == ':' ? " " : ", ";
        name += line;
    }
    return name;
}

}  // namespace pelivar
