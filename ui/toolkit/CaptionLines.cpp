/*
 * Cuts the caption at each '\n' in one forward pass, copying no text.
 */
#include "ui/toolkit/CaptionLines.h"

namespace pelivar {

std::vector<std::string_view> CaptionLines(std::string_view caption)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    do {
        std::size_t end = caption.find('\n', start);
        if (end == std::string_view::npos)
            end = caption.size();
        // A '\r' is dropped only before a '\n': "a\r\nb" gives end 2 and cut 1, while a '\r' that
        // ends the caption stays.
        const std::size_t cut = end > start && caption[end - 1] == '\r' && end < caption.size() ? end - 1 : end;
        lines.push_back(caption.substr(start, cut - start));
        start = end + 1;
    } while (start < caption.size());
    return lines;
}

}  // namespace pelivar
