// The dialogs grown to their texts: with any text metric every text fits its control, no two
// controls overlap, everything lies inside the client area, and nothing is smaller or further
// up and left than written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/AboutBox.h"
#include "ui/DialogFit.h"
#include "tests/fake/FakeToolkit.h"
#include "ui/OptionsDialog.h"

namespace pelivar::test {
namespace {

// One part of a dialog as the checks see it: where it was placed and the least size its text
// needs. Empty needs {} suit a frame or panel, which then passes the size check at any size from
// zero up and is still checked for place and overlap.
struct Control {
    std::string name;
    Rect bounds;
    Size needs;
};

// The comparisons are strict, so controls that only touch do not overlap: one from 0 to 10 and the
// next starting at 10 give 10 < 10, which is false.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Shared edges count as inside, so a control may reach right up to the border of its area.
bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// The checks a person makes on a dialog: the whole of each text, no control over another,
// all of it inside the area around it.
void ExpectReadable(const std::vector<Control>& controls, const Rect& area)
{
    // Starting j at i + 1 compares each pair once and never a control with itself. The bounds and
    // the area must be measured from the same origin. The EXPECT checks let the loop go on, so one
    // run names every control that fails.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        EXPECT_GE(c.bounds.width, c.needs.width) << c.name << " cuts its text";
        EXPECT_GE(c.bounds.height, c.needs.height) << c.name << " cuts its text";
        EXPECT_TRUE(Inside(c.bounds, area)) << c.name << " " << ToString(c.bounds) << " outside " << ToString(area);
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(Overlap(c.bounds, controls[j].bounds)) << c.name << " overlaps " << controls[j].name;
    }
}

// Fitting may move a part right or down and make it larger, never the reverse; this sets lower
// bounds only and accepts any amount of growth.
void ExpectNotBelowWritten(const Rect& fit, const Rect& written, const std::string& name)
{
    EXPECT_GE(fit.left, written.left) << name;
    EXPECT_GE(fit.top, written.top) << name;
    EXPECT_GE(fit.width, written.width) << name;
    EXPECT_GE(fit.height, written.height) << name;
}

// One row of text measures to try a dialog with. Apply overwrites the same three toolkit fields
// for each row, because the tests keep one toolkit for all rows; a further measure added here must
// be set there too, or the value of an earlier row would linger.
struct Metric {
    const char* name;
    int charWidth;
    int lineHeight;
    const char* currencies;
    const char* widestTime;

    void Apply(FakeToolkit& toolkit) const
    {
        toolkit.charWidth = charWidth;
        toolkit.lineHeight = lineHeight;
        toolkit.widestTime = widestTime;
    }
};

// The rows change one difficulty at a time: glyph size, then a longer time text, then a long list.
// The third scales the second by 1.5, so 6 by 13 becomes 9 by 20, with 19.5 rounded up.
const Metric metrics[] = {
    {"the font the layout was written for", 4, 10, "EUR,USD", "23:59:59"},
    {"a wider system font", 6, 13, "EUR,USD", "23:59:59"},
    {"that font 1.5 times larger, 12-hour times", 9, 20, "EUR,USD,HUF", "11:59:59 PM"},
    {"a long currency list", 6, 13, "EUR,USD,HUF,GBP,CHF,JPY,CAD,AUD,SEK,NOK,DKK,PLN,CZK,TRY", "23:59:59"},
};

TEST(DialogFitTest, OptionsDialogShowsItsWholeText)
{
    FakeToolkit toolkit;
    for (const Metric& m : metrics) {
        SCOPED_TRACE(m.name);
        m.Apply(toolkit);
        const OptionsDialogArgs written = OptionsDialogLayout(m.currencies, 0.5);
        const OptionsDialogArgs fit = FitOptionsDialog(written, toolkit);
        // Measures with the same toolkit the fit used. The captions are spelled out in the checks
        // below, so a caption reworded in the layout must be reworded here too, or the old text is
        // what gets measured.
        const auto needs = [&](DialogControl control, const std::string& text) {
            return toolkit.MeasureControl(control, text, nullptr);
        };
        Size edit = needs(DialogControl::EditBox, m.currencies);
        // Only the width asked for is capped; the box must still be tall enough for its line.
        edit.width = std::min(edit.width, 400);  // a longer list scrolls in its box
        ExpectReadable({{"currencies label", fit.currenciesLabel.bounds, needs(DialogControl::Label, "Currencies:")},
                        {"time label", fit.timeLabel.bounds, needs(DialogControl::Label, "Refresh schedule (daily):")},
                        {"edit box", fit.currenciesEdit, edit},
                        {"time picker", fit.timePicker, needs(DialogControl::TimePicker, "")}},
                       fit.bevel);
        // The labels and fields were checked against the frame, so here the frame stands in for
        // them as one part beside the buttons, inside the client area.
        ExpectReadable({{"frame", fit.bevel, {}},
                        {"OK", fit.okButton.bounds, needs(DialogControl::Button, "OK")},
                        {"Cancel", fit.cancelButton.bounds, needs(DialogControl::Button, "Cancel")}},
                       {0, 0, fit.clientSize.width, fit.clientSize.height});
        ExpectNotBelowWritten(fit.timePicker, written.timePicker, "time picker");
        ExpectNotBelowWritten(fit.bevel, written.bevel, "frame");
        EXPECT_GE(fit.clientSize.width, written.clientSize.width);
        EXPECT_GE(fit.clientSize.height, written.clientSize.height);
        EXPECT_EQ(fit.currencies, m.currencies);
    }
}

// Parts that stand a pixel or two apart look careless: each label on its field's middle line,
// the two fields in one column, the buttons on one line, whatever the font.
TEST(DialogFitTest, OptionsDialogLinesUp)
{
    FakeToolkit toolkit;
    for (const Metric& m : metrics) {
        SCOPED_TRACE(m.name);
        m.Apply(toolkit);
        // Scaling comes before fitting, as the fit must work on the enlarged layout. The text
        // measures stay those of the row at both settings, so 144 also tries a layout 1.5 times
        // larger around unchanged text.
        for (int dpi : {96, 144}) {
            SCOPED_TRACE(dpi);
            const OptionsDialogArgs fit =
                FitOptionsDialog(ScaledForDpi(OptionsDialogLayout(m.currencies, 0.5), dpi), toolkit);
            // Doubling avoids halves, so the tolerance of 1 below is half a pixel. A label at top
            // 10, height 13 gives 33 and a field at top 8, height 18 gives 34: as close as whole
            // pixels allow when one height is odd and the other even.
            const auto middle = [](const Rect& r) { return 2 * r.top + r.height; };  // twice the middle line
            EXPECT_NEAR(middle(fit.currenciesLabel.bounds), middle(fit.currenciesEdit), 1);
            EXPECT_NEAR(middle(fit.timeLabel.bounds), middle(fit.timePicker), 1);
            EXPECT_EQ(fit.currenciesEdit.left, fit.timePicker.left);
            EXPECT_EQ(fit.okButton.bounds.top, fit.cancelButton.bounds.top);
        }
    }
}

// The counterpart of the growth tests: with the measures of the first row and a short list, the
// fit must leave the compared parts exactly as written. Without it, a fit that always enlarged the
// dialog would still pass the others.
TEST(DialogFitTest, WrittenLayoutStaysWhereTheTextFits)
{
    FakeToolkit toolkit;
    toolkit.charWidth = 4;
    toolkit.lineHeight = 10;
    toolkit.widestTime = "23:59:59";
    const OptionsDialogArgs written = OptionsDialogLayout("EUR", 0);
    const OptionsDialogArgs fit = FitOptionsDialog(written, toolkit);
    for (const auto& [a, b] :
         {std::pair{fit.currenciesEdit, written.currenciesEdit}, std::pair{fit.timePicker, written.timePicker},
          std::pair{fit.bevel, written.bevel}, std::pair{fit.okButton.bounds, written.okButton.bounds},
          std::pair{fit.cancelButton.bounds, written.cancelButton.bounds}})
        EXPECT_EQ(ToString(a), ToString(b));
    EXPECT_EQ(fit.clientSize.width, written.clientSize.width);
    EXPECT_EQ(fit.clientSize.height, written.clientSize.height);
}

// The box hands its fitted layout to the fake toolkit, and the test reads it back from there.
// ASSERT stops the test when nothing was recorded, since back() on an empty container is
// undefined.
TEST(DialogFitTest, AboutBoxShowsItsWholeText)
{
    FakeToolkit toolkit;
    for (const Metric& m : metrics) {
        SCOPED_TRACE(m.name);
        m.Apply(toolkit);
        AboutBox box(toolkit);
        box.ShowModal();
        ASSERT_FALSE(toolkit.aboutShown.empty());
        const AboutBoxArgs& fit = toolkit.aboutShown.back();
        std::vector<Control> labels;
        // Each label is measured in its own font, which the fit has to allow for as well.
        for (const DialogLabel* label : {&fit.productName, &fit.version, &fit.copyright, &fit.link})
            labels.push_back(
                {label->text, label->bounds, toolkit.MeasureControl(DialogControl::Label, label->text, &label->font)});
        // Label positions count from the panel's corner, so the area starts at 0, 0 with the
        // panel's size; the panel and the button are then checked against the client area.
        ExpectReadable(labels, {0, 0, fit.panel.width, fit.panel.height});
        ExpectReadable({{"panel", fit.panel, {}},
                        {"OK", fit.okButton.bounds, toolkit.MeasureControl(DialogControl::Button, "OK", &fit.font)}},
                       {0, 0, fit.clientSize.width, fit.clientSize.height});
        // The column of labels stays centred on the panel.
        for (const Control& label : labels)
            EXPECT_LE(std::abs(2 * label.bounds.left + label.bounds.width - fit.panel.width), 2) << label.name;
    }
}

}  // namespace
}  // namespace pelivar::test
