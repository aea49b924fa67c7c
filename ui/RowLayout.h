#pragma once
// The form windows' layout: rows of controls top to bottom, each row's controls left to right
// and centred in the row's height.

#include <algorithm>
#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class RowLayout {
public:
    RowLayout(int margin, int gap) : m_margin(margin), m_gap(gap), m_y(margin) {}
    // Places sizes from the left margin (or from each given left edge, when not -1).
    std::vector<Rect> Row(const std::vector<Size>& sizes, const std::vector<int>& lefts = {})
    {
        int height = 0;
        for (const Size& size : sizes)
            height = std::max(height, size.height);
        std::vector<Rect> placed;
        int x = m_margin;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (i < lefts.size() && lefts[i] >= 0)
                x = lefts[i];
            placed.push_back({x, m_y + (height - sizes[i].height) / 2, sizes[i].width, sizes[i].height});
            x += sizes[i].width + m_gap;
        }
        m_width = std::max(m_width, x - m_gap + m_margin);
        m_y += height + m_gap;
        return placed;
    }
    void Skip(int pixels) { m_y += pixels; }
    Size Client() const { return {m_width, m_y - m_gap + m_margin}; }

private:
    int m_margin;
    int m_gap;
    int m_y;
    int m_width = 0;
};

}  // namespace pelivar
