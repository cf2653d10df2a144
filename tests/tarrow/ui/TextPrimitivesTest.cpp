/*
 * Checks the text helpers through the fonts, strings and pixels they give back. Label casing runs
 * from a table of inputs, and font fitting is measured against the label's own width with and
 * without kerning. The skin test changes the shared palette that valueFont reads, so it has to put
 * it back. Glyph snapping is judged by comparing two rendered images.
 */
#include "tarrow/ui/TextPrimitives.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Palette.h"

#include <gtest/gtest.h>

using namespace tarrow;

TEST (TextPrimitives, LabelCase)
{
    // Unit spellings such as dB, kHz and LUFS keep their case, other words go to capitals, and
    // runs of spaces collapse with the ends trimmed.
    const std::pair<const char*, const char*> cases[] = {
        { "threshold", "THRESHOLD" },
        { "gain dB", "GAIN dB" },
        { "sc hp kHz", "SC HP kHz" },
        { "Out LUFS LU dBTP Hz", "OUT LUFS LU dBTP Hz" },
        { "A/B", "A/B" },
        { "MIX", "MIX" },
        { "AUTOX", "AUTOX" },
        { "Match +1.5", "MATCH +1.5" },
        { "  two   spaces ", "TWO SPACES" },
        { "", "" },
    };

    for (auto [in, out] : cases)
        EXPECT_EQ (labelCase (in), juce::String (out)) << in;
}

TEST (TextPrimitives, ShrinkDropsKerningThenSqueezesToEightyPercent)
{
    const auto font = uiFont (14.0f, 1).withExtraKerningFactor (0.1f);
    const auto text = juce::String ("A fairly long label");
    const auto natural = font.getStringWidthFloat (text);

    EXPECT_FLOAT_EQ (shrunkFont (font, text, natural + 1.0f).getExtraKerningFactor(), 0.1f);

    const auto unkerned = font.withExtraKerningFactor (0.0f).getStringWidthFloat (text);
    // Dropping the kerning alone is not enough at 90 percent of the unkerned width, so the glyphs
    // are squeezed to 0.9 as well.
    const auto slightly = shrunkFont (font, text, unkerned * 0.9f);
    EXPECT_FLOAT_EQ (slightly.getExtraKerningFactor(), 0.0f);
    EXPECT_NEAR (slightly.getHorizontalScale(), 0.9f, 0.01f);

    // Fitting would need a scale of 0.3, but the squeeze stops at 0.8, so the text stays wider
    // than the space.
    EXPECT_NEAR (shrunkFont (font, text, unkerned * 0.3f).getHorizontalScale(), 0.8f, 1.0e-4f);
}

TEST (TextPrimitives, ValueFontFollowsTheSkin)
{
    const auto saved = currentPalette();
    Accent accent;
    applySkin (Skin::basalt, accent);
    EXPECT_EQ (valueFont (10.0f, 3).getTypefacePtr().get(), condensedFont (11.0f, 3, true).getTypefacePtr().get());
    EXPECT_NEAR (valueFont (10.0f, 3).getHeight(), 11.0f * 1.355f, 1.0e-3f);
    // Sizes 10 and 6 both give 11 x 1.355 = 14.905, because basalt raises small sizes to 11.
    EXPECT_NEAR (valueFont (6.0f, 3).getHeight(), 11.0f * 1.355f, 1.0e-3f);

    applySkin (Skin::studio, accent);
    EXPECT_NEAR (valueFont (14.0f, 3).getHeight(), 14.0f * 1.08f, 1.0e-3f);
    currentPalette() = saved;
}

TEST (TextPrimitives, SnappedGlyphsLandOnDevicePixels)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (uiFont (13.0f), "H", 10.3f, 20.6f);

    // At scale 2 a device pixel is half a unit: (10.3, 20.6) must draw exactly as (10.5, 20.5).
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    drawGlyphsSnapped (g, glyphs);

    juce::Image reference (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics rg (reference);
        rg.addTransform (juce::AffineTransform::scale (2.0f));
        auto moved = glyphs;
        moved.moveRangeOfGlyphs (0, -1, 10.5f - 10.3f, 20.5f - 20.6f);
        moved.draw (rg);
    }

    EXPECT_EQ (testing_support::differingPixels (image, reference), 0);
}
