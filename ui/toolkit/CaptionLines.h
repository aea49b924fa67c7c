#pragma once
// How a label's caption falls into lines, the same in every back end.

#include <string_view>
#include <vector>

namespace pelivar {

// "\r\n" and "\n" break lines; a break at the very end starts no further line. An empty
// caption is one empty line, so an empty label is as tall as a label of one line. The
// lines point into the caption.
std::vector<std::string_view> CaptionLines(std::string_view caption);

}  // namespace pelivar
