#include "platform/win32/Win32ControlMeasure.h"

#include <algorithm>

#include "platform/win32/Win32Font.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowText.h"

namespace pelivar {

namespace {

// Measures texts in one font on the screen's device context.
class TextMeter {
public:
    explicit TextMeter(const Font* font)
        : m_dc(GetDC(nullptr)), m_font(font ? CreateGdiFont(*font) : CreateMessageFont())
    {
        m_previous = SelectObject(m_dc, m_font.Get());
        GetTextMetricsW(m_dc, &m_metrics);
    }
    ~TextMeter()
    {
        SelectObject(m_dc, m_previous);
        ReleaseDC(nullptr, m_dc);
    }
    TextMeter(const TextMeter&) = delete;
    TextMeter& operator=(const TextMeter&) = delete;

    Size Extent(const std::string& text) const { return LineExtent(m_dc, text); }
    int AverageCharWidth() const { return m_metrics.tmAveCharWidth; }

private:
    HDC m_dc;
    GdiFont m_font;
    HGDIOBJ m_previous = nullptr;
    TEXTMETRICW m_metrics{};
};

// The widest of the times of day h:59:59 in the user's format: the hour's digits and the
// AM/PM text vary in width.
Size WidestTime(const TextMeter& meter)
{
    Size widest;
    for (WORD hour = 0; hour < 24; ++hour) {
        SYSTEMTIME time{};
        time.wYear = 2000;
        time.wMonth = 1;
        time.wDay = 1;
        time.wHour = hour;
        time.wMinute = 59;
        time.wSecond = 59;
        wchar_t text[64] = {};
        if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, static_cast<int>(std::size(text))) > 0) {
            const Size size = meter.Extent(NarrowText(std::wstring(text)));
            widest = {std::max(widest.width, size.width), std::max(widest.height, size.height)};
        }
    }
    return widest;
}

}  // namespace

Size MeasureDialogControl(DialogControl control, const std::string& text, const Font* font)
{
    const TextMeter meter(font);
    const int edgeX = 2 * GetSystemMetrics(SM_CXEDGE);
    const int edgeY = 2 * GetSystemMetrics(SM_CYEDGE);
    const int margin = meter.AverageCharWidth();
    switch (control) {
    case DialogControl::EditBox: {
        // The edit control's margins and the caret beside the sunken edge.
        const Size size = meter.Extent(text);
        return {size.width + edgeX + 2 * margin + 2, size.height + edgeY + 4};
    }
    case DialogControl::TimePicker: {
        // The time-format picker carries an up-down control at its right end.
        const Size size = WidestTime(meter);
        return {size.width + edgeX + margin + GetSystemMetrics(SM_CXVSCROLL) + 4, size.height + edgeY + 4};
    }
    case DialogControl::Button: {
        const Size size = meter.Extent(text);
        return {size.width + edgeX + 2 * margin, size.height + edgeY + 6};
    }
    case DialogControl::DatePicker: {
        // A calendar drops down from the button at its right end.
        const Size size = meter.Extent("8888-88-88");
        return {size.width + edgeX + 2 * margin + GetSystemMetrics(SM_CXVSCROLL) + 4, size.height + edgeY + 4};
    }
    case DialogControl::ChoiceBox: {
        const Size size = meter.Extent(text);
        return {size.width + edgeX + 2 * margin + GetSystemMetrics(SM_CXVSCROLL) + 4, size.height + edgeY + 4};
    }
    case DialogControl::Label:
        break;
    }
    return meter.Extent(text);
}

}  // namespace pelivar
