/*
 * Turns a finished layout into a flat list of accessible parts and works out where the keyboard
 * goes among them. HistoryAccessibleParts builds two parallel lists, the parts and the focus each
 * one takes; PartIndex and NextFocus search the second, so they work on the parts of the layout
 * they were built from. RangeForKey needs no layout, only the key and the current range.
 */
#include "ui/history/HistoryAccessibility.h"

#include <algorithm>
#include <iterator>

#include "engine/Translation.h"

namespace pelivar {

std::string ChartAccessibleName(const ChartDrawing& chart, HistoryRange range)
{
    return FormatText(Tr("{0}, {1}"), {chart.header, RangeCaption(range)});
}

HistoryParts HistoryAccessibleParts(const HistoryLayout& layout, HistoryRange range)
{
    HistoryParts parts;
    // The only place that grows the two lists, so they stay the same length and one index serves
    // both.
    const auto add = [&](AccessiblePart part, std::optional<HistoryFocus> focus) {
        parts.parts.push_back(std::move(part));
        parts.focus.push_back(focus);
    };
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const RangeButton& button = layout.buttons[i];
        add({AccessibleRole::Button, RangeCaption(button.range), "", button.bounds, true, button.range == range},
            HistoryFocus{HistoryFocus::Kind::Range, i});
    }
    // Text parts carry no focus: they are read out, but Tab passes over them.
    if (layout.status)
        add({AccessibleRole::Text, layout.status->text, "", layout.status->bounds, false, false}, std::nullopt);
    if (layout.retry)
        add({AccessibleRole::Button, HistoryTryAgainText(), "", *layout.retry, true, false},
            HistoryFocus{HistoryFocus::Kind::Retry, 0});
    if (layout.note)
        add({AccessibleRole::Text, layout.note->text, "", layout.note->bounds, false, false}, std::nullopt);
    for (std::size_t i = 0; i < layout.charts.size(); ++i) {
        const ChartDrawing& chart = layout.charts[i];
        const std::string name = ChartAccessibleName(chart, range);
        add({AccessibleRole::Chart, name, FormatText(Tr("{0}: {1}"), {name, chart.figures}), chart.bounds, true, false},
            HistoryFocus{HistoryFocus::Kind::Chart, i});
    }
    return parts;
}

int PartIndex(const HistoryParts& parts, const HistoryFocus& focus)
{
    for (std::size_t i = 0; i < parts.focus.size(); ++i) {
        // An empty entry never equals a focus, so text parts cannot match.
        if (parts.focus[i] == focus)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<HistoryFocus> NextFocus(const HistoryParts& parts, const std::optional<HistoryFocus>& focused,
                                      bool forward)
{
    std::vector<HistoryFocus> order;
    for (const std::optional<HistoryFocus>& focus : parts.focus) {
        if (focus)
            order.push_back(*focus);
    }
    if (order.empty())
        return std::nullopt;
    const int count = static_cast<int>(order.size());
    // Stays -1 when nothing is focused or when the focused part is gone, as after "Try again"
    // disappears. Otherwise the step wraps: with six stops, Shift+Tab from stop 0 gives (0 + 5) %
    // 6 = 5. Adding count - 1 instead of subtracting 1 keeps the remainder from going negative.
    int at = -1;
    for (int i = 0; focused && i < count; ++i) {
        if (order[static_cast<std::size_t>(i)] == *focused)
            at = i;
    }
    // From nothing focused, Tab starts at the first and Shift+Tab at the last.
    const int next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    return order[static_cast<std::size_t>(next)];
}

std::optional<HistoryRange> RangeForKey(const KeyPress& key, HistoryRange current)
{
    if (key.key == Key::Character) {
        switch (key.character) {
        case '1':
            return HistoryRange::OneMonth;
        case '3':
            return HistoryRange::ThreeMonths;
        case 'y':
            return HistoryRange::OneYear;
        case '5':
            return HistoryRange::FiveYears;
        default:
            return std::nullopt;
        }
    }
    if (key.key != Key::Left && key.key != Key::Right)
        return std::nullopt;
    const auto* at = std::find(std::begin(AllRanges), std::end(AllRanges), current);
    // Unlike Tab, the arrows do not wrap: at either end the current range is returned.
    if (key.key == Key::Left)
        return at == std::begin(AllRanges) ? current : *(at - 1);
    return at + 1 == std::end(AllRanges) ? current : *(at + 1);
}

}  // namespace pelivar
