/*
 * Checks the colours that a skin writes into the shared palette and the helpers that derive
 * colours from it. applySkin takes an accent by reference, may change it and stores it in the
 * palette, where emphasis and the other helpers find it; tests therefore pass copies of the
 * constant accent.
 */
#include "tarrow/ui/Palette.h"

#include <gtest/gtest.h>

using namespace tarrow;

namespace
{
const Accent product { juce::Colour (0xFFFFC23D), juce::Colour (0xFFFF7A1A), juce::Colour (0xFFFF6B1A), juce::Colour (0xFFE6CD96) };

// Declare one before the first applySkin: it copies the palette when built and writes it back when
// the scope ends.
struct PaletteRestore
{
    ~PaletteRestore() { currentPalette() = saved; }
    Palette saved = currentPalette();
};
} // namespace

TEST (Palette, PreSkinStateIsStudioWithDimmerTextAndItsOwnAccent)
{
    const auto p = Palette::preSkin();
    EXPECT_EQ (p.skin, Skin::studio);
    EXPECT_EQ (p.window.getARGB(), 0xFF0D1117u);
    EXPECT_EQ (p.textDim.getARGB(), 0xFF8E98A8u);
    EXPECT_EQ (p.textFaint.getARGB(), 0xFF566070u);
    EXPECT_EQ (p.accent.c1.getARGB(), 0xFFFF9A3Cu);
    EXPECT_EQ (p.accent.c4.getARGB(), 0xFFE4B09Au);
}

TEST (Palette, SkinColumnsFillEveryEntry)
{
    PaletteRestore restore;
    struct Row
    {
        Skin skin;
        juce::uint32 base, hairline, warning, backdrop;
        bool dark;
    };
    const Row rows[] = { { Skin::instrument, 0xFFC6C6BF, 0x26141514, 0xFFD93B2B, 0xFFBFC1BD, false },
                         { Skin::studio, 0xFF07090D, 0x14FFFFFF, 0xFFFF4D5E, 0xFF07090D, true },
                         { Skin::basalt, 0xFF050506, 0x18EDEAF2, 0xFFFF6B7A, 0xFF000000, true } };

    for (const auto& row : rows)
    {
        auto accent = product;
        applySkin (row.skin, accent);
        const auto& p = currentPalette();
        EXPECT_EQ (p.skin, row.skin);
        EXPECT_EQ (p.base.getARGB(), row.base);
        EXPECT_EQ (p.hairline.getARGB(), row.hairline);
        EXPECT_EQ (p.warning.getARGB(), row.warning);
        EXPECT_EQ (p.backdrop.getARGB(), row.backdrop);
        EXPECT_EQ (p.dark, row.dark);
    }
}

TEST (Palette, BasaltOverwritesThePassedAccent)
{
    PaletteRestore restore;
    auto accent = product;
    // Basalt brings its own accent and writes it both to the caller's variable and to the palette,
    // while studio leaves the caller's as it was.
    applySkin (Skin::basalt, accent);
    EXPECT_EQ (accent.c1.getARGB(), 0xFFD8CCFFu);
    EXPECT_EQ (accent.c4.getARGB(), 0xFF1B1834u);
    EXPECT_EQ (currentPalette().accent.c2.getARGB(), 0xFF9EC0FFu);

    auto kept = product;
    applySkin (Skin::studio, kept);
    EXPECT_EQ (kept.c1, product.c1);
    EXPECT_EQ (emphasis(), product.c1);
}

TEST (Palette, InstrumentEmphasisFallsBackToADeeperAccentOne)
{
    PaletteRestore restore;
    auto accent = product;
    applySkin (Skin::instrument, accent);
    EXPECT_EQ (emphasis(), product.c3);

    // A transparent third accent counts as not set, so emphasis is derived from the first, with 85
    // % of its saturation and 82 % of its brightness; the tolerance allows for 8-bit channels.
    accent.c3 = juce::Colours::transparentBlack;
    applySkin (Skin::instrument, accent);
    const auto e = emphasis();
    EXPECT_NEAR (e.getSaturation(), product.c1.getSaturation() * 0.85f, 0.01f);
    EXPECT_NEAR (e.getBrightness(), product.c1.getBrightness() * 0.82f, 0.01f);
}

TEST (Palette, MenuHighlightAndAccentGradient)
{
    PaletteRestore restore;
    auto accent = product;
    applySkin (Skin::studio, accent);
    EXPECT_EQ (menuHighlight(), product.c1.withAlpha ((juce::uint8) 41));

    const auto gradient = accentGradient ({ 0.0f, 0.0f }, { 10.0f, 0.0f }, 0.5f);
    // 0.5 * 255 is 127.5, rounded to 128. The next line replaces the alpha so that only the colour
    // itself is compared.
    EXPECT_EQ (gradient.getColour (0).getAlpha(), 128);
    EXPECT_EQ (gradient.getColour (1).withAlpha ((juce::uint8) 255), product.c2);

    EXPECT_EQ (withAlpha (juce::Colours::red, 2.0f).getAlpha(), 255);
    // 0x80 is 128, and three times that is past 255, so the alpha is held there instead of
    // wrapping round.
    EXPECT_EQ (alphaTimes (juce::Colour (0x80FF0000), 3.0f).getAlpha(), 255);
}
