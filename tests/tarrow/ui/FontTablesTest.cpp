#include "tarrow/ui/FontTables.h"

#include <CorvelBinaryData.h>
#include <gtest/gtest.h>

namespace
{
using tarrow::readVerticalMetrics;

// The Windows build without DirectWrite sizes each face by its Windows line height; the factor
// that gives back the Linux size comes from the face's own tables. Measured on the Windows
// pictures against the Linux ones: the brand face drawn at 40 %, Inter at 85 %.
TEST (FontTables, TheWindowsToLinuxFactorOfEveryEmbeddedFace)
{
    using namespace CorvelBinaryData;
    const struct
    {
        const char* data;
        int size;
        float factor;
    } faces[] = {
        { SedgwickAveDisplay_400Regular_ttf, SedgwickAveDisplay_400Regular_ttfSize, 2.487f },
        { Inter_400Regular_ttf, Inter_400Regular_ttfSize, 1.182f },
        { Inter_700Bold_ttf, Inter_700Bold_ttfSize, 1.182f },
        { Geist_400Regular_ttf, Geist_400Regular_ttfSize, 1.038f },
        { Geist_800ExtraBold_ttf, Geist_800ExtraBold_ttfSize, 1.038f },
        { RobotoCondensed_500Medium_ttf, RobotoCondensed_500Medium_ttfSize, 1.024f },
        { RobotoCondensed_700Bold_ttf, RobotoCondensed_700Bold_ttfSize, 1.024f },
    };

    for (const auto& face : faces)
    {
        const auto metrics = readVerticalMetrics (face.data, (size_t) face.size);
        ASSERT_TRUE (metrics.has_value());
        EXPECT_NEAR (metrics->windowsToHheaScale(), face.factor, 0.0005f);

        // The ascent is FreeType's: what JUCE on Linux reports for the same face.
        const auto freeType = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
        ASSERT_NE (freeType, nullptr);
        EXPECT_NEAR (metrics->hheaAscent(), freeType->getAscent(), 1.0e-4f);
    }
}

// Data that is no font, or whose tables run past its end, gives no metrics (and reads nothing
// outside the data).
TEST (FontTables, CutOrForeignDataGivesNoMetrics)
{
    using namespace CorvelBinaryData;
    const auto* inter = reinterpret_cast<const juce::uint8*> (Inter_400Regular_ttf);
    EXPECT_FALSE (readVerticalMetrics (nullptr, 100).has_value());
    EXPECT_FALSE (readVerticalMetrics (inter, 11).has_value());
    EXPECT_FALSE (readVerticalMetrics (inter, 200).has_value()) << "the tables lie past the end";

    EXPECT_FALSE (readVerticalMetrics (logo_png, (size_t) logo_pngSize).has_value());
}

// The rescaled face draws its glyphs and lays its text out larger by the factor, on the same
// baseline, with the ascent it is given.
TEST (FontTables, ARescaledTypefaceScalesGlyphsAndAdvancesAboutTheBaseline)
{
    using namespace CorvelBinaryData;
    const auto inner = juce::Typeface::createSystemTypefaceFor (Inter_400Regular_ttf, (size_t) Inter_400Regular_ttfSize);
    ASSERT_NE (inner, nullptr);
    const juce::Typeface::Ptr scaled (new tarrow::RescaledTypeface (inner, 2.0f, 0.7f));

    EXPECT_FLOAT_EQ (scaled->getAscent(), 0.7f);
    EXPECT_FLOAT_EQ (scaled->getDescent(), 0.3f);
    EXPECT_NEAR (scaled->getStringWidth ("Compressor"), 2.0f * inner->getStringWidth ("Compressor"), 1.0e-4f);

    juce::Array<int> glyphs, innerGlyphs;
    juce::Array<float> offsets, innerOffsets;
    scaled->getGlyphPositions ("THRESH", glyphs, offsets);
    inner->getGlyphPositions ("THRESH", innerGlyphs, innerOffsets);
    ASSERT_EQ (offsets.size(), innerOffsets.size());
    EXPECT_EQ (glyphs, innerGlyphs);
    for (int i = 0; i < offsets.size(); ++i)
        EXPECT_NEAR (offsets[i], 2.0f * innerOffsets[i], 1.0e-4f);

    juce::Path a, b;
    ASSERT_TRUE (scaled->getOutlineForGlyph (glyphs[0], a));
    ASSERT_TRUE (inner->getOutlineForGlyph (glyphs[0], b));
    const auto ba = a.getBounds(), bb = b.getBounds();
    EXPECT_NEAR (ba.getHeight(), 2.0f * bb.getHeight(), 1.0e-4f);
    EXPECT_NEAR (ba.getBottom(), 2.0f * bb.getBottom(), 1.0e-4f) << "scaled about the baseline";
}
} // namespace
