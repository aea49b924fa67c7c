#include "ui/DialogFit.h"

#include <algorithm>

namespace pelivar {

namespace {

// The least room between two controls that a grown control leaves.
constexpr int Gap = 8;
// An edit box grows with the text it starts with up to this width; beyond, it scrolls.
constexpr int MaxEditWidth = 400;

int Right(const Rect& r)
{
    return r.left + r.width;
}

int Bottom(const Rect& r)
{
    return r.top + r.height;
}

void Grow(Rect& bounds, Size needed)
{
    bounds.width = std::max(bounds.width, needed.width);
    bounds.height = std::max(bounds.height, needed.height);
}

// Moves a row of controls down so that it starts at least Gap below `above`.
template <typename... Rects>
void PushDown(int above, Rects&... row)
{
    const int top = std::min({row.top...});
    const int by = std::max(0, above + Gap - top);
    ((row.top += by), ...);
}

// A label followed on its row by a control: the label grows to its text, the control moves
// right when the label would come closer than Gap (or the written room, when less), then
// grows to its own text.
void FitRow(DialogText& label, Rect& control, Size labelNeeds, Size controlNeeds)
{
    const int gap = std::min(Gap, control.left - Right(label.bounds));
    Grow(label.bounds, labelNeeds);
    control.left = std::max(control.left, Right(label.bounds) + gap);
    Grow(control, controlNeeds);
}

// Puts the label on the middle line of its field (or the field on the label's, when the label
// is the taller).
void CentreRow(DialogText& label, Rect& field)
{
    Rect& shorter = label.bounds.height < field.height ? label.bounds : field;
    const Rect& taller = &shorter == &field ? label.bounds : field;
    shorter.top = taller.top + (taller.height - shorter.height) / 2;
}

Rect ScaledRect(Rect r, int dpi)
{
    using pelivar::ScaledForDpi;
    return {ScaledForDpi(r.left, dpi), ScaledForDpi(r.top, dpi), ScaledForDpi(r.width, dpi),
            ScaledForDpi(r.height, dpi)};
}

Size ScaledSize(Size size, int dpi)
{
    using pelivar::ScaledForDpi;
    return {ScaledForDpi(size.width, dpi), ScaledForDpi(size.height, dpi)};
}

}  // namespace

int ScaledForDpi(int pixels, int dpi)
{
    // Rounded to the nearest pixel, halves away from zero.
    const long scaled = static_cast<long>(pixels) * dpi;
    return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

Font ScaledForDpi(Font font, int dpi)
{
    font.pixelHeight = ScaledForDpi(font.pixelHeight, dpi);
    return font;
}

OptionsDialogArgs ScaledForDpi(OptionsDialogArgs args, int dpi)
{
    args.clientSize = ScaledSize(args.clientSize, dpi);
    for (Rect* r : {&args.bevel, &args.currenciesLabel.bounds, &args.timeLabel.bounds, &args.currenciesEdit,
                    &args.timePicker, &args.okButton.bounds, &args.cancelButton.bounds})
        *r = ScaledRect(*r, dpi);
    return args;
}

AboutBoxArgs ScaledForDpi(AboutBoxArgs args, int dpi)
{
    args.clientSize = ScaledSize(args.clientSize, dpi);
    args.panel = ScaledRect(args.panel, dpi);
    args.okButton.bounds = ScaledRect(args.okButton.bounds, dpi);
    for (DialogLabel* label : {&args.productName, &args.version, &args.copyright, &args.link}) {
        label->bounds = ScaledRect(label->bounds, dpi);
        label->font = ScaledForDpi(label->font, dpi);
    }
    args.font = ScaledForDpi(args.font, dpi);
    return args;
}

OptionsDialogArgs FitOptionsDialog(const OptionsDialogArgs& written, const Toolkit& toolkit)
{
    OptionsDialogArgs fit = written;
    const auto measure = [&toolkit](DialogControl control, const std::string& text) {
        return toolkit.MeasureControl(control, text, nullptr);
    };
    Size editNeeds = measure(DialogControl::EditBox, written.currencies);
    editNeeds.width = std::min(editNeeds.width, MaxEditWidth);
    FitRow(fit.currenciesLabel, fit.currenciesEdit, measure(DialogControl::Label, written.currenciesLabel.text),
           editNeeds);
    CentreRow(fit.currenciesLabel, fit.currenciesEdit);
    PushDown(std::max(Bottom(fit.currenciesLabel.bounds), Bottom(fit.currenciesEdit)), fit.timeLabel.bounds,
             fit.timePicker);
    FitRow(fit.timeLabel, fit.timePicker, measure(DialogControl::Label, written.timeLabel.text),
           measure(DialogControl::TimePicker, {}));
    CentreRow(fit.timeLabel, fit.timePicker);
    // The fields stay in one column, at the left edge the wider label leaves.
    const int column = std::max(fit.currenciesEdit.left, fit.timePicker.left);
    fit.currenciesEdit.left = fit.timePicker.left = column;

    // The frame keeps its written margins around the rows.
    const int rowsRight = std::max(Right(fit.currenciesEdit), Right(fit.timePicker));
    const int rowsBottom = std::max(Bottom(fit.timeLabel.bounds), Bottom(fit.timePicker));
    const int writtenRight = std::max(Right(written.currenciesEdit), Right(written.timePicker));
    const int writtenBottom = std::max(Bottom(written.timeLabel.bounds), Bottom(written.timePicker));
    fit.bevel.width = std::max(fit.bevel.width, rowsRight + Right(written.bevel) - writtenRight - fit.bevel.left);
    fit.bevel.height = std::max(fit.bevel.height, rowsBottom + Bottom(written.bevel) - writtenBottom - fit.bevel.top);

    // The buttons keep their places relative to the dialog's middle and their distance below
    // the frame.
    const int widthGrowth = std::max(0, Right(fit.bevel) - Right(written.bevel));
    const int heightGrowth = Bottom(fit.bevel) - Bottom(written.bevel);
    for (DialogText* button : {&fit.okButton, &fit.cancelButton}) {
        Grow(button->bounds, measure(DialogControl::Button, button->text));
        button->bounds.left += widthGrowth / 2;
        button->bounds.top += heightGrowth;
    }
    fit.cancelButton.bounds.left = std::max(fit.cancelButton.bounds.left, Right(fit.okButton.bounds) + Gap);
    fit.okButton.bounds.top = fit.cancelButton.bounds.top =
        std::max(fit.okButton.bounds.top, fit.cancelButton.bounds.top);

    const int buttonsBottom = std::max(Bottom(fit.okButton.bounds), Bottom(fit.cancelButton.bounds));
    const int writtenButtonsBottom = std::max(Bottom(written.okButton.bounds), Bottom(written.cancelButton.bounds));
    fit.clientSize.width =
        std::max({fit.clientSize.width, Right(fit.bevel) + written.clientSize.width - Right(written.bevel),
                  Right(fit.cancelButton.bounds) + Gap});
    fit.clientSize.height =
        std::max(fit.clientSize.height, buttonsBottom + written.clientSize.height - writtenButtonsBottom);
    return fit;
}

AboutBoxArgs FitAboutBox(const AboutBoxArgs& written, const Toolkit& toolkit)
{
    AboutBoxArgs fit = written;
    DialogLabel* labels[] = {&fit.productName, &fit.version, &fit.copyright, &fit.link};
    const DialogLabel* writtenLabels[] = {&written.productName, &written.version, &written.copyright, &written.link};

    // Each label grows to its text and starts at least Gap below the one above it.
    int widest = 0;
    int below = 0;
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        Rect& bounds = labels[i]->bounds;
        Grow(bounds, toolkit.MeasureControl(DialogControl::Label, labels[i]->text, &labels[i]->font));
        if (i > 0)
            PushDown(below, bounds);
        below = Bottom(bounds);
        widest = std::max(widest, bounds.width);
    }

    // The labels form a centred column; the panel widens to keep the written side margins of
    // its widest label, and deepens to keep the written room under the last one.
    int margin = written.panel.width;
    for (const DialogLabel* label : writtenLabels)
        margin = std::min(margin, std::min(label->bounds.left, written.panel.width - Right(label->bounds)));
    fit.panel.width = std::max(written.panel.width, widest + 2 * margin);
    fit.panel.height = std::max(written.panel.height, below + written.panel.height - Bottom(written.link.bounds));
    const int shift = (fit.panel.width - written.panel.width) / 2;
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        Rect& bounds = labels[i]->bounds;
        const Rect& before = writtenLabels[i]->bounds;
        bounds.left = before.left + shift - (bounds.width - before.width) / 2;
    }

    Grow(fit.okButton.bounds, toolkit.MeasureControl(DialogControl::Button, written.okButton.text, &written.font));
    fit.okButton.bounds.left += shift - (fit.okButton.bounds.width - written.okButton.bounds.width) / 2;
    fit.okButton.bounds.top += Bottom(fit.panel) - Bottom(written.panel);
    fit.clientSize.width =
        std::max(fit.clientSize.width, Right(fit.panel) + written.clientSize.width - Right(written.panel));
    fit.clientSize.height = std::max(fit.clientSize.height, Bottom(fit.okButton.bounds) + written.clientSize.height -
                                                                Bottom(written.okButton.bounds));
    return fit;
}

}  // namespace pelivar
