#pragma once
// What a History chart is drawn from: texts, lines and rectangles computed once from the rates,
// and the plotted fixings the pointer can rest on. Back ends only draw them.

#include <functional>
#include <string>
#include <vector>

#include "ui/history/AxisTicks.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

struct TextItem {
    std::string text;
    Point topLeft;
    Font font;
    Color color;
};

struct LineItem {
    std::vector<Point> points;
    Color color;
    int width = 1;
};

struct RectItem {
    Rect rect;
    Color color;
    bool filled = true;
};

// A plotted fixing: where it is and what hovering over it tells.
struct ChartSample {
    Point at;
    double day = 0;
    std::string value;  // as published, or per one unit when the chart says so
};

struct ChartDrawing {
    std::string header;  // "EUR", "100 HUF"
    // The figures in words, in the user's language, for a screen reader: "5.0960 on 2026-12-15,
    // up 0.0012 (0.02 %); low 5.0790, high 5.0980".
    std::string figures;
    Rect bounds;           // the whole chart, its figures included
    Rect plot;             // the area the line lives in
    double low = 0;        // the value at the plot's bottom edge
    double high = 1;       // and at its top
    Ticks scale;           // round values between them
    bool perUnit = false;  // the multiplier changed inside the range: values per one unit
    std::vector<RectItem> rects;
    std::vector<LineItem> lines;  // one per run of days without a gap
    std::vector<TextItem> texts;
    std::vector<ChartSample> samples;  // left to right
};

// Measures one line of text in a font.
using TextMeasure = std::function<Size(const std::string& text, const Font& font)>;

}  // namespace pelivar
