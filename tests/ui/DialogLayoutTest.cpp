// The options dialog and the about box laid out for their texts: with any text metric every text
// fits its control, no two controls overlap, everything lies inside the client area, and nothing
// is smaller or further up and left than written; Enter, Esc and the Tab order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/AboutBox.h"
#include "tests/fake/FakeToolkit.h"
#include "ui/ModalResult.h"
#include "ui/OptionsDialog.h"

namespace pelivar::test {
namespace {

struct Control {
    std::string name;
    Rect bounds;
    Size needs;
};

bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// The checks a person makes on a dialog: the whole of each text, no control over another,
// all of it inside the area around it.
void ExpectReadable(const std::vector<Control>& controls, const Rect& area)
{
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        EXPECT_GE(c.bounds.width, c.needs.width) << c.name << " cuts its text";
        EXPECT_GE(c.bounds.height, c.needs.height) << c.name << " cuts its text";
        EXPECT_TRUE(Inside(c.bounds, area)) << c.name << " " << ToString(c.bounds) << " outside " << ToString(area);
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(Overlap(c.bounds, controls[j].bounds)) << c.name << " overlaps " << controls[j].name;
    }
}

void ExpectNotBelowWritten(const Rect& fit, const Rect& written, const std::string& name)
{
    EXPECT_GE(fit.left, written.left) << name;
    EXPECT_GE(fit.top, written.top) << name;
    EXPECT_GE(fit.width, written.width) << name;
    EXPECT_GE(fit.height, written.height) << name;
}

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

const Metric metrics[] = {
    {"the font the layout was written for", 4, 10, "EUR,USD", "23:59:59"},
    {"a wider system font", 6, 13, "EUR,USD", "23:59:59"},
    {"that font 1.5 times larger, 12-hour times", 9, 20, "EUR,USD,HUF", "11:59:59 PM"},
    {"a long currency list", 6, 13, "EUR,USD,HUF,GBP,CHF,JPY,CAD,AUD,SEK,NOK,DKK,PLN,CZK,TRY", "23:59:59"},
};

// The dialog's written layout, at 96 dpi: the two fields where they always stood, the notices'
// rows below them in the same bevel, the buttons under it.
const Rect WrittenBevel{8, 8, 281, 213};
const Rect WrittenEdit{144, 22, 129, 21};
const Rect WrittenPicker{144, 56, 81, 21};
const Rect WrittenOk{36, 234, 75, 25};
const Rect WrittenCancel{188, 234, 75, 25};
const Size WrittenClient{297, 272};

// The options dialog as it opens with these currencies at half past noon.
ShownForm ShownOptions(FakeToolkit& toolkit, const std::string& currencies)
{
    OptionsDialog dialog(toolkit);
    dialog.currencies = currencies;
    dialog.SetTime(0.5);
    dialog.ShowModal();
    return toolkit.modalShown.back();
}

TEST(DialogLayoutTest, OptionsDialogShowsItsWholeText)
{
    FakeToolkit toolkit;
    for (const Metric& m : metrics) {
        SCOPED_TRACE(m.name);
        m.Apply(toolkit);
        const ShownForm fit = ShownOptions(toolkit, m.currencies);
        const auto needs = [&](DialogControl control, const std::string& text) {
            return toolkit.MeasureControl(control, text, nullptr);
        };
        Size edit = needs(DialogControl::EditBox, m.currencies);
        edit.width = std::min(edit.width, 400);  // a longer list scrolls in its box
        ASSERT_EQ(fit.frames.size(), 1u);
        const Rect bevel = fit.frames[0];
        ExpectReadable(
            {{"currencies label", fit.labels.at(0).bounds, needs(DialogControl::Label, "Currencies:")},
             {"time label", fit.labels.at(1).bounds, needs(DialogControl::Label, "Refresh schedule (daily):")},
             {"edit box", fit.edits.at(0).bounds, edit},
             {"time picker", fit.timeBounds.at(0), needs(DialogControl::TimePicker, "")}},
            bevel);
        ExpectReadable({{"frame", bevel, {}},
                        {"OK", fit.buttons.at(0).bounds, needs(DialogControl::Button, "OK")},
                        {"Cancel", fit.buttons.at(1).bounds, needs(DialogControl::Button, "Cancel")}},
                       {0, 0, fit.clientSize.width, fit.clientSize.height});
        ExpectNotBelowWritten(fit.timeBounds[0], WrittenPicker, "time picker");
        ExpectNotBelowWritten(bevel, WrittenBevel, "frame");
        EXPECT_GE(fit.clientSize.width, WrittenClient.width);
        EXPECT_GE(fit.clientSize.height, WrittenClient.height);
        EXPECT_EQ(fit.edits[0].text, m.currencies);
    }
}

// Parts that stand a pixel or two apart look careless: each label on its field's middle line,
// the two fields in one column, the buttons on one line, whatever the font.
TEST(DialogLayoutTest, OptionsDialogLinesUp)
{
    FakeToolkit toolkit;
    for (const Metric& m : metrics) {
        SCOPED_TRACE(m.name);
        m.Apply(toolkit);
        for (int dpi : {96, 144}) {
            SCOPED_TRACE(dpi);
            toolkit.screens[0].dpi = dpi;
            const ShownForm fit = ShownOptions(toolkit, m.currencies);
            const auto middle = [](const Rect& r) { return 2 * r.top + r.height; };  // twice the middle line
            EXPECT_NEAR(middle(fit.labels.at(0).bounds), middle(fit.edits.at(0).bounds), 1);
            EXPECT_NEAR(middle(fit.labels.at(1).bounds), middle(fit.timeBounds.at(0)), 1);
            EXPECT_EQ(fit.edits[0].bounds.left, fit.timeBounds[0].left);
            EXPECT_EQ(fit.buttons.at(0).bounds.top, fit.buttons.at(1).bounds.top);
        }
    }
}

TEST(DialogLayoutTest, WrittenLayoutStaysWhereTheTextFits)
{
    FakeToolkit toolkit;
    toolkit.charWidth = 4;
    toolkit.lineHeight = 10;
    toolkit.widestTime = "23:59:59";
    const ShownForm fit = ShownOptions(toolkit, "EUR");
    for (const auto& [a, b] :
         {std::pair{fit.edits.at(0).bounds, WrittenEdit}, std::pair{fit.timeBounds.at(0), WrittenPicker},
          std::pair{fit.frames.at(0), WrittenBevel}, std::pair{fit.buttons.at(0).bounds, WrittenOk},
          std::pair{fit.buttons.at(1).bounds, WrittenCancel}})
        EXPECT_EQ(ToString(a), ToString(b));
    EXPECT_EQ(fit.clientSize.width, WrittenClient.width);
    EXPECT_EQ(fit.clientSize.height, WrittenClient.height);
}

TEST(DialogLayoutTest, AboutBoxShowsItsWholeText)
{
    FakeToolkit toolkit;
    for (const Metric& m : metrics) {
        SCOPED_TRACE(m.name);
        m.Apply(toolkit);
        AboutBox box(toolkit);
        box.ShowModal();
        ASSERT_FALSE(toolkit.modalShown.empty());
        const ShownForm& fit = toolkit.modalShown.back();
        ASSERT_EQ(fit.frames.size(), 1u);
        const Rect panel = fit.frames[0];
        std::vector<Control> labels;
        for (const ShownForm::Text& label : fit.labels)
            labels.push_back(
                {label.text, label.bounds, toolkit.MeasureControl(DialogControl::Label, label.text, &label.font)});
        ASSERT_EQ(labels.size(), 4u);
        ExpectReadable(labels, panel);
        const ShownForm::Text& ok = fit.buttons.at(0);
        ExpectReadable(
            {{"panel", panel, {}}, {"OK", ok.bounds, toolkit.MeasureControl(DialogControl::Button, "OK", &ok.font)}},
            {0, 0, fit.clientSize.width, fit.clientSize.height});
        // The column of labels stays centred on the panel.
        for (const Control& label : labels)
            EXPECT_LE(std::abs(2 * label.bounds.left + label.bounds.width - (2 * panel.left + panel.width)), 2)
                << label.name;
    }
}

// Enter is OK, Esc is Cancel (the about box: Enter and Esc both close it); Tab goes through the
// edit box, the time picker, OK and Cancel, in that order.
TEST(DialogLayoutTest, KeysOfTheDialogs)
{
    FakeToolkit toolkit;
    struct Case {
        const char* key;
        bool enter;
        ModalResult result;
    } cases[] = {{"Enter", true, ModalResult::Ok}, {"Esc", false, ModalResult::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        OptionsDialog dialog(toolkit);
        dialog.currencies = "EUR";
        toolkit.modalAnswers.push_back([&c](FakeFormWindow& window) {
            window.edits.at(0)->Type("huf");
            EXPECT_TRUE(c.enter ? window.PressEnter() : window.PressEscape());
            EXPECT_FALSE(window.visible);
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.currencies, c.enter ? "huf" : "EUR");

        AboutBox box(toolkit);
        toolkit.modalAnswers.push_back([&c](FakeFormWindow& window) {
            EXPECT_TRUE(c.enter ? window.PressEnter() : window.PressEscape());
            EXPECT_FALSE(window.visible);
        });
        box.ShowModal();
    }

    // The reading order of the controls that take the focus is their Tab order.
    const ShownForm fit = ShownOptions(toolkit, "EUR");
    const Rect order[] = {fit.edits.at(0).bounds, fit.timeBounds.at(0), fit.buttons.at(0).bounds,
                          fit.buttons.at(1).bounds};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        const bool below = order[i].top >= order[i - 1].top + order[i - 1].height;
        const bool rightOnTheRow = order[i].top == order[i - 1].top && order[i].left > order[i - 1].left;
        EXPECT_TRUE(below || rightOnTheRow) << i;
    }
}

}  // namespace
}  // namespace pelivar::test
