/*
 * Drives a FooterBar with synthetic mouse events and checks its chip layout and the help line to
 * the left of the chips. The fixture builds a small component tree, gives some parts a help text
 * and registers the footer as a mouse listener on the content. The tests then call the footer's
 * mouse methods directly and read back the text, the help area or the painted pixels.
 */
#include "tarrow/ui/FooterBar.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/Palette.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::mouseEventFor;

namespace
{
struct FooterFixture : ::testing::Test
{
    // The help text is set on the knob but not on knobPart, so a test can check that the search
    // climbs to the parent.
    FooterFixture()
    {
        Accent accent;
        applySkin (Skin::basalt, accent);
        content.setBounds (0, 0, 820, 600);
        content.addAndMakeVisible (footer);
        content.addAndMakeVisible (knob);
        knob.addAndMakeVisible (knobPart);
        setHelp (knob, "Threshold: level where compression starts");
        setHelp (chipA, "Bypass: effect off");
        footer.addItem (&chipA, 96);
        footer.addItem (&chipB, 84);
        footer.addItem (&chipC, 104);
        footer.setBounds (0, 568, 820, 32);
        content.addMouseListener (&footer, true);
    }

    ~FooterFixture() override { currentPalette() = saved; }

    // Initialised before the constructor body runs, so it holds the palette from before applySkin;
    // the destructor puts it back for later tests.
    Palette saved = currentPalette();
    juce::Component content, knob, knobPart, chipA, chipB, chipC;
    FooterBar footer { content };
};
} // namespace

TEST_F (FooterFixture, ItemsSitRightAlignedWithGaps)
{
    // In a width of 820 the first item starts at 716, the second at 624 and the third at 512,
    // which ends the help area at 500.
    EXPECT_EQ (chipA.getBounds(), juce::Rectangle<int> (820 - 8 - 96, 6, 96, 22));
    EXPECT_EQ (chipB.getRight(), chipA.getX() - 8);
    EXPECT_EQ (chipC.getRight(), chipB.getX() - 8);
    EXPECT_EQ (footer.getHelpArea().getRight(), chipC.getX() - 12);
}

TEST_F (FooterFixture, HoverShowsTheNearestHelpAndEmptyAreasTheStandingHint)
{
    EXPECT_EQ (footer.getDisplayedText(), FooterBar::standingHint);

    footer.mouseMove (mouseEventFor (chipA, { 3.0f, 3.0f }));
    EXPECT_EQ (footer.getHelpText(), "Bypass: effect off");

    footer.mouseMove (mouseEventFor (knobPart, { 3.0f, 3.0f }));
    EXPECT_EQ (footer.getDisplayedText(), "Threshold: level where compression starts");

    footer.mouseMove (mouseEventFor (content, { 400.0f, 300.0f }));
    EXPECT_EQ (footer.getDisplayedText(), FooterBar::standingHint);

    footer.mouseMove (mouseEventFor (chipA, { 3.0f, 3.0f }));
    footer.mouseExit (mouseEventFor (chipA, { 3.0f, 3.0f }));
    EXPECT_TRUE (footer.getHelpText().isEmpty());
}

TEST_F (FooterFixture, NarrowFootersShortenOrHideTheHint)
{
    // The chips keep their widths, so the help area ends at 200 in a 520 footer and at 80 in a 400
    // one.
    footer.setBounds (0, 568, 520, 32);
    EXPECT_EQ (footer.getDisplayedText(), FooterBar::shortHint);

    footer.setBounds (0, 568, 400, 32);
    EXPECT_LT (footer.getHelpArea().getWidth(), 90);
    EXPECT_TRUE (footer.getDisplayedText().isEmpty());

    // A hidden item does not push the help line's right edge.
    chipC.setVisible (false);
    footer.setBounds (0, 568, 820, 32);
    EXPECT_EQ (footer.getHelpArea().getRight(), chipB.getX() - 12);
    // No setBounds follows here, so the help area has to react to the visibility change alone.
    chipA.setVisible (false);
    chipB.setVisible (false);
    EXPECT_EQ (footer.getHelpArea().getRight(), 820 - 14);
}

TEST_F (FooterFixture, LongHelpWrapsOntoTwoLinesInsteadOfBeingCut)
{
    setHelp (knob, juce::String::repeatedString ("A long help text about this control. ", 5).trim());
    footer.mouseMove (mouseEventFor (knob, { 3.0f, 3.0f }));
    const auto image = testing_support::paintToImage (footer);

    // Two lines of text: ink in both the upper and the lower half of the help area.
    auto inkIn = [&] (int y0, int y1)
    {
        // Counts the pixels brighter than 0.45 in rows y0 up to but not including y1.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 14; x < footer.getHelpArea().getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
        return n;
    };
    // The bands cover rows 3 to 15 and 17 to 30; row 16 between them is not counted.
    EXPECT_GT (inkIn (3, 16), 20);
    EXPECT_GT (inkIn (17, 31), 20);
}
