#include "ui/AboutBox.h"

#include <algorithm>
#include <vector>

#include "engine/Translation.h"
#include "engine/ScopeExit.h"
#include "ui/AboutTexts.h"
#include "ui/DpiScale.h"
#include "ui/ReportErrors.h"
#include "ui/RowLayout.h"

namespace pelivar {

namespace {

// The box's own font, for its copyright, its link and its button.
const Font BoxFont{"MS Sans Serif", 11, false, false};

// A line of the panel: its text, its font and its written bounds inside the panel.
struct Line {
    const char* text;
    Font font;
    Rect written;
};

const Line Lines[] = {
    {ProductNameText, {"Arial", 13, true, false}, {51, 8, 99, 16}},
    {VersionText, {"Arial", 11, true, false}, {69, 32, 62, 14}},
    {CopyrightText, BoxFont, {34, 56, 132, 13}},
    {LinkText, BoxFont, {16, 80, 169, 13}},
};

// The line's text in the user's language; the names and the copyright line stay as written.
std::string ShownText(const Line& line)
{
    if (line.text == VersionText)
        return FormatText(Tr("Version {0}"), {PELIVAR_VERSION});
    if (line.text == LinkText)
        return FormatText(Tr("Visit {0}"), {"dunmarel.example/pelivar"});
    return line.text;
}

int Right(const Rect& r)
{
    return r.left + r.width;
}

int Bottom(const Rect& r)
{
    return r.top + r.height;
}

}  // namespace

AboutBox::AboutBox(Toolkit& toolkit) : m_toolkit(toolkit) {}

AboutBox::~AboutBox() = default;

ModalResult AboutBox::ShowModal()
{
    if (m_window) {
        m_window->Show();
        return ModalResult::Ok;
    }
    m_window = m_toolkit.CreateFormWindow();
    const ScopeExit closed([this] { m_window.reset(); });
    m_window->SetTitle(Tr("About"));
    const int dpi = m_toolkit.ScreenAt(m_toolkit.CursorPos()).dpi;
    const auto scaled = [dpi](int pixels) { return ScaledForDpi(pixels, dpi); };

    const std::unique_ptr<FormFrame> panel = m_window->CreateFrame(FrameStyle::Panel);
    std::vector<std::unique_ptr<Label>> labels;
    std::vector<Size> sizes;
    int widest = 0;
    for (const Line& line : Lines) {
        const Font font = ScaledForDpi(line.font, dpi);
        // The link is a link text: the hand cursor, the address as its hint, a click opens it.
        labels.push_back(&line == &Lines[3] ? m_window->CreateLink() : m_window->CreateLabel());
        labels.back()->SetFont(font);
        const std::string text = ShownText(line);
        labels.back()->SetCaption(text);
        labels.back()->SetAlignment(Alignment::Center);
        const Size needs = m_toolkit.MeasureControl(DialogControl::Label, text, &font);
        sizes.push_back(
            {std::max(scaled(line.written.width), needs.width), std::max(scaled(line.written.height), needs.height)});
        widest = std::max(widest, sizes.back().width);
    }
    labels[3]->SetHint(MakerAddress);
    labels[3]->SetOnClick([this] { LinkClick(); });
    const Font buttonFont = ScaledForDpi(BoxFont, dpi);
    const std::unique_ptr<FormButton> ok = m_window->CreateButton();
    ok->SetText(Tr("OK"));
    ok->SetFont(buttonFont);
    ok->SetOnClick([this] { m_window->Hide(); });
    // Enter and Esc both close the box.
    m_window->SetDefaultButton(*ok);
    m_window->SetCancelButton(*ok);

    // The labels form a centred column, each at least as low as written and a gap below the one
    // above; the panel widens to keep the written side margin of its widest line and deepens to
    // keep the written room under the last one.
    const Rect written = {scaled(8), scaled(8), scaled(201), scaled(105)};
    const int panelWidth = std::max(written.width, widest + 2 * scaled(16));
    RowLayout rows({written.left, written.top}, 0, scaled(8));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        rows.SkipTo(written.top + scaled(Lines[i].written.top));
        labels[i]->SetBounds(rows.Row({sizes[i]}, {written.left + (panelWidth - sizes[i].width) / 2})[0]);
    }
    const Rect panelBounds{written.left, written.top, panelWidth,
                           std::max(written.height, Bottom(rows.Placed()) + scaled(12) - written.top)};
    panel->SetBounds(panelBounds);

    const Size okSize = {
        std::max(scaled(75), m_toolkit.MeasureControl(DialogControl::Button, Tr("OK"), &buttonFont).width),
        std::max(scaled(25), m_toolkit.MeasureControl(DialogControl::Button, Tr("OK"), &buttonFont).height)};
    const Rect okBounds{panelBounds.left + (panelBounds.width - okSize.width) / 2, Bottom(panelBounds) + scaled(11),
                        okSize.width, okSize.height};
    ok->SetBounds(okBounds);
    m_window->SetClientSize(
        {std::max(scaled(219), Right(panelBounds) + scaled(10)), std::max(scaled(153), Bottom(okBounds) + scaled(4))});
    m_window->ShowModal();
    return ModalResult::Ok;
}

void AboutBox::LinkClick()
{
    RunReportingErrors(m_toolkit, [this] { m_toolkit.OpenAddress(MakerAddress); });
}

}  // namespace pelivar
