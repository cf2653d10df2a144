/*
 * Applies a skin to the shared palette and checks what the look and feel makes of it: tooltip
 * placement, colours, menu sizes and fonts. The order is applySkin first, then applyColours, which
 * the colour checks need after each change of skin; sizes and fonts are read without that second
 * call. The fixture puts the previous palette back when a test ends.
 */
#include "tarrow/ui/LookAndFeel.h"

#include "tarrow/ui/Palette.h"

#include <gtest/gtest.h>

using namespace tarrow;

namespace
{
// Saved when the fixture is built and restored when it is destroyed, so even a failed ASSERT,
// which leaves the test early, does not carry a skin into the next one.
struct LookAndFeelTest : ::testing::Test
{
    ~LookAndFeelTest() override { currentPalette() = saved; }
    Palette saved = currentPalette();
    Accent accent { juce::Colour (0xFFFFC23D), juce::Colour (0xFFFF7A1A), juce::Colour (0xFFFF6B1A), juce::Colour (0xFFE6CD96) };
    LookAndFeel lf;
};
} // namespace

TEST_F (LookAndFeelTest, TooltipOpensBelowRightInTheTopLeftAndAboveLeftNearTheCorner)
{
    applySkin (Skin::basalt, accent);
    const juce::Rectangle<int> parent (0, 0, 800, 600);

    const auto topLeft = lf.getTooltipBounds ("Threshold", { 100, 100 }, parent);
    EXPECT_EQ (topLeft.getX(), 124);
    EXPECT_EQ (topLeft.getY(), 106);

    // Past the middle of the parent on both axes the tooltip opens to the other side: its right
    // edge is 12 px left of the pointer, at 768, and its bottom 6 px above, at 584.
    const auto corner = lf.getTooltipBounds ("Threshold", { 780, 590 }, parent);
    EXPECT_EQ (corner.getRight(), 780 - 12);
    EXPECT_EQ (corner.getBottom(), 590 - 6);
    EXPECT_TRUE (parent.contains (corner));

    const auto longText = juce::String::repeatedString ("very long help ", 40);
    const auto wide = lf.getTooltipBounds (longText, { 790, 595 }, parent);
    EXPECT_EQ (wide.getWidth(), 360);
    EXPECT_TRUE (parent.contains (wide));

    // The parent is smaller than the 360 px limit, so both sides are cut to fit it.
    const auto tiny = lf.getTooltipBounds (longText, { 10, 10 }, { 0, 0, 200, 20 });
    EXPECT_LE (tiny.getWidth(), 200);
    EXPECT_LE (tiny.getHeight(), 20);
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 200, 20).contains (tiny));
}

TEST_F (LookAndFeelTest, InstrumentInvertsTheTooltip)
{
    applySkin (Skin::studio, accent);
    applyColours (lf);
    const auto studioBack = lf.findColour (juce::TooltipWindow::backgroundColourId);
    EXPECT_EQ (studioBack, currentPalette().panel);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::textColourId), currentPalette().text);

    applySkin (Skin::instrument, accent);
    applyColours (lf);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::backgroundColourId), currentPalette().text);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::textColourId), currentPalette().panel);
}

TEST_F (LookAndFeelTest, ColoursFollowThePalette)
{
    applySkin (Skin::studio, accent);
    applyColours (lf);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId), menuHighlight());
    EXPECT_EQ (lf.findColour (juce::TextEditor::highlightColourId), accent.c1.withAlpha ((juce::uint8) 89));
    EXPECT_EQ (lf.findColour (juce::TextEditor::focusedOutlineColourId), accent.c1);
    EXPECT_EQ (lf.findColour (juce::CaretComponent::caretColourId), accent.c1);
    EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::highlightedFill), accent.c1);

    applySkin (Skin::instrument, accent);
    applyColours (lf);
    EXPECT_EQ (lf.findColour (juce::TextEditor::focusedOutlineColourId), accent.c3);
    EXPECT_EQ (lf.findColour (juce::CaretComponent::caretColourId), currentPalette().text);
}

TEST_F (LookAndFeelTest, SizesAndDefaultFace)
{
    applySkin (Skin::studio, accent);
    int w = 0, h = 0;
    // The true marks a separator, which is 9 high despite the standard height of 20; an item below
    // gets 30.
    lf.getIdealPopupMenuItemSize ({}, true, 20, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 9);
    lf.getIdealPopupMenuItemSize ("Item", false, 20, w, h);
    EXPECT_EQ (h, 30);
    EXPECT_GT (w, 56);
    EXPECT_EQ (lf.getPopupMenuBorderSize(), 6);
    EXPECT_NEAR (lf.getPopupMenuFont().getHeight(), 13.0f * 1.12f, 1.0e-4f);

    applySkin (Skin::basalt, accent);
    EXPECT_FLOAT_EQ (lf.getAlertWindowTitleFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getAlertWindowFont().getHeight(), 13.5f);

    // A font made without a name gets the skin's face, so the same request gives another typeface
    // after the switch to studio below.
    const auto tf = lf.getTypefaceForFont (juce::Font (14.0f));
    ASSERT_NE (tf, nullptr);
    EXPECT_EQ (tf->getName(), "Roboto Condensed");

    applySkin (Skin::studio, accent);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (14.0f))->getName(), "Geist");
}
