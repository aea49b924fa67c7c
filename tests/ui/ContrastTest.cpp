// Every text the program colours itself stands out from its background by 4.5:1 at least, on a
// light and on a dark palette: the pop-up, the History window's texts and its focus frame, and
// the links the back ends colour from the palette.

#include <gtest/gtest.h>

#include "ui/history/ChartStyle.h"
#include "ui/toolkit/ColorContrast.h"
#include "ui/TrayProgram.h"

namespace pelivar::test {
namespace {

struct Palette {
    const char* name;
    WindowColors window;
    Color link;  // what the palette gives links
    Color face;  // the dialogs' background, which a link stands on
};

// The light palettes of Qt's Fusion and of Windows; a dark one (Fusion made dark, which keeps
// Qt's blue links) and Windows' high contrast.
const Palette Palettes[] = {
    {"light", {{255, 255, 255}, {0, 0, 0}, {239, 239, 239}, {0, 0, 0}}, {0, 0, 255}, {239, 239, 239}},
    {"windows light", {{255, 255, 255}, {0, 0, 0}, {240, 240, 240}, {0, 0, 0}}, {0, 102, 204}, {240, 240, 240}},
    {"dark", {{42, 42, 42}, {255, 255, 255}, {53, 53, 53}, {255, 255, 255}}, {0, 0, 255}, {53, 53, 53}},
    {"breeze dark", {{35, 38, 41}, {239, 240, 241}, {49, 54, 59}, {239, 240, 241}}, {41, 128, 185}, {49, 54, 59}},
    {"high contrast", {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}}, {0, 102, 204}, {0, 0, 0}},
};

TEST(ContrastTest, KnownPairsCountAsTheGuidelinesCount)
{
    const struct {
        Color a;
        Color b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {255, 255, 255}, 1.0},
        {{255, 255, 255}, {128, 0, 0}, 10.95},
        {{0, 0, 255}, {53, 53, 53}, 1.43},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.02);
}

TEST(ContrastTest, ThePopupsWhiteOnMaroonPasses)
{
    EXPECT_GE(ContrastRatio(TrayProgram::PopupText, TrayProgram::PopupBackground), TextContrast);
}

TEST(ContrastTest, LinksAndTheHistoryWindowStandOutOnEveryPalette)
{
    for (const Palette& palette : Palettes) {
        SCOPED_TRACE(palette.name);
        // A link keeps the palette's colour where it reads, and is made readable where it does not.
        const Color link = WithContrast(palette.link, palette.face, TextContrast);
        EXPECT_GE(ContrastRatio(link, palette.face), TextContrast);
        if (ContrastRatio(palette.link, palette.face) >= TextContrast) {
            EXPECT_EQ(link, palette.link);
        }
        const chart::ChartColors c(palette.window);
        for (Color text : {c.text, c.axisText, c.rise, c.fall})
            EXPECT_GE(ContrastRatio(text, c.background), TextContrast);
        EXPECT_GE(ContrastRatio(c.buttonText, c.buttonFace), TextContrast);
        EXPECT_GE(ContrastRatio(c.buttonChosenText, c.buttonChosen), TextContrast);
        // The focus frame, drawn in the text's colour, is seen on the background and on the chosen
        // range's button, as the guidelines ask of a mark.
        EXPECT_GE(ContrastRatio(c.text, c.background), LineContrast);
        EXPECT_GE(ContrastRatio(c.text, c.buttonFace), LineContrast);
        EXPECT_GE(ContrastRatio(c.text, c.buttonChosen), LineContrast);
    }
}

}  // namespace
}  // namespace pelivar::test
