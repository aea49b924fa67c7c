#pragma once
// The form windows' layout: rows of controls top to bottom, each row's controls left to right
// and centred in the row's height. A form's written sizes are the least its controls take: the
// form passes the larger of the written size and the one its text needs.

#include <algorithm>
#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class RowLayout {
public:
    // Rows from the top-left margin; Client() keeps the margin right of and below them.
    RowLayout(int margin, int gap) : RowLayout({margin, margin}, margin, gap) {}
    // Rows from origin (a group inside a frame, say).
    RowLayout(Point origin, int margin, int gap)
        : m_left(origin.x), m_margin(margin), m_gap(gap), m_top(origin.y), m_y(origin.y)
    {
    }
    // Places sizes from the left edge (or from each given left edge, when not -1).
    std::vector<Rect> Row(const std::vector<Size>& sizes, const std::vector<int>& lefts = {})
    {
        int height = 0;
        for (const Size& size : sizes)
            height = std::max(height, size.height);
        std::vector<Rect> placed;
        int x = m_left;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (i < lefts.size() && lefts[i] >= 0)
                x = lefts[i];
            placed.push_back({x, m_y + (height - sizes[i].height) / 2, sizes[i].width, sizes[i].height});
            x += sizes[i].width + m_gap;
        }
        m_right = std::max(m_right, x - m_gap);
        m_bottom = m_y + height;
        m_y += height + m_gap;
        return placed;
    }
    void Skip(int pixels) { m_y += pixels; }
    // The next row starts no higher than top.
    void SkipTo(int top) { m_y = std::max(m_y, top); }
    Size Client() const { return {m_right + m_margin, m_y - m_gap + m_margin}; }
    // What the rows cover, from the origin to the right of the widest row and the last row's bottom.
    Rect Placed() const { return {m_left, m_top, std::max(0, m_right - m_left), std::max(0, m_bottom - m_top)}; }

private:
    int m_left;
    int m_margin;
    int m_gap;
    int m_top;
    int m_y;
    int m_right = 0;
    int m_bottom = 0;
};

}  // namespace pelivar
