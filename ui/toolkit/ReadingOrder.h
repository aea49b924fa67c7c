#pragma once
// The order a person reads a form's controls in, which is the order Tab goes through them.

#include <algorithm>

namespace pelivar {

// Sorts the controls by rows, top to bottom, then left to right within a row. The controls of
// one row are centred on a line, so their tops differ by sameRow pixels at most.
template <typename Iterator, typename TopOf, typename LeftOf>
void SortInReadingOrder(Iterator begin, Iterator end, int sameRow, TopOf top, LeftOf left)
{
    std::sort(begin, end, [&](const auto& a, const auto& b) { return top(a) < top(b); });
    for (Iterator row = begin; row != end;) {
        Iterator next = row + 1;
        while (next != end && top(*next) - top(*row) <= sameRow)
            ++next;
        std::sort(row, next, [&](const auto& a, const auto& b) { return left(a) < left(b); });
        row = next;
    }
}

}  // namespace pelivar
