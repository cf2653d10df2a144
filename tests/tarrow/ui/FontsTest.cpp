/*
 * Checks that the three font makers draw on one shared FontCache and that their weight, size and
 * digit options have the right effect. Faces are compared by pointer, so a second load of the same
 * face would fail even though its name matched. Widths are measured on the finished fonts, which
 * covers the tabular option from end to end.
 */
#include "tarrow/ui/Fonts.h"

#include <gtest/gtest.h>

using namespace tarrow;

TEST (Fonts, EveryEmbeddedFaceLoadsOnceAndIsShared)
{
    auto& cache = FontCache::getInstance();

    for (int f = 0; f < FontCache::numFaces; ++f)
    {
        const auto tf = cache.get ((FontCache::Face) f);
        ASSERT_NE (tf, nullptr) << "face " << f;
        EXPECT_EQ (tf.get(), cache.get ((FontCache::Face) f).get());
    }

    // The loop above has already fetched each face, so making two fonts here must leave the count
    // as it was.
    const auto created = cache.getNumCreated();
    uiFont (14.0f, 2);
    basaltFont (14.0f, 1);
    EXPECT_EQ (cache.getNumCreated(), created);

    EXPECT_EQ (cache.get (FontCache::geistRegular)->getName(), "Geist");
    EXPECT_EQ (cache.get (FontCache::interBold)->getName(), "Inter");
    EXPECT_EQ (cache.get (FontCache::condensedBold)->getName(), "Roboto Condensed");
    EXPECT_TRUE (cache.get (FontCache::brand)->getName().startsWith ("Sedgwick"));
}

TEST (Fonts, WeightsPickFacesAndClamp)
{
    auto& cache = FontCache::getInstance();
    // Weights 9 and -3 lie outside the range and land on the heaviest and the lightest Geist face.
    EXPECT_EQ (uiFont (12.0f, 9).getTypefacePtr().get(), cache.get (FontCache::geistExtraBold).get());
    EXPECT_EQ (uiFont (12.0f, -3).getTypefacePtr().get(), cache.get (FontCache::geistRegular).get());
    EXPECT_EQ (basaltFont (14.0f, 7).getTypefacePtr().get(), cache.get (FontCache::interBold).get());
    // The condensed family changes from medium to bold between weights 3 and 4.
    EXPECT_EQ (condensedFont (10.0f, 3).getTypefacePtr().get(), cache.get (FontCache::condensedMedium).get());
    EXPECT_EQ (condensedFont (10.0f, 4).getTypefacePtr().get(), cache.get (FontCache::condensedBold).get());
}

TEST (Fonts, BasaltTextIsNeverBelowTwelveAndAHalf)
{
    EXPECT_FLOAT_EQ (basaltFont (11.0f).getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (basaltFont (3.0f, 3).getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (basaltFont (16.0f).getHeight(), 16.0f);
}

TEST (Fonts, CondensedSizeAndKerning)
{
    const auto f = condensedFont (10.0f, 2);
    // A requested size of 10 gives a height of 13.55, a factor of 1.355.
    EXPECT_NEAR (f.getHeight(), 13.55f, 1.0e-4f);
    EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.02f);
}

TEST (Fonts, TabularDigitsShareOneAdvance)
{
    const auto tab = uiFont (20.0f, 0, true);
    const auto plain = uiFont (20.0f, 0, false);
    EXPECT_FLOAT_EQ (tab.getStringWidthFloat ("1111"), tab.getStringWidthFloat ("0000"));
    // Both strings differ only in their digits, so equal digit advances make the whole widths
    // equal.
    EXPECT_FLOAT_EQ (tab.getStringWidthFloat ("-12.5 dB"), tab.getStringWidthFloat ("-88.0 dB"));
    // Proportional Geist has a narrow one; the tabular layer widens it to the widest digit.
    EXPECT_LT (plain.getStringWidthFloat ("1"), tab.getStringWidthFloat ("1"));
    // Letters are untouched.
    EXPECT_FLOAT_EQ (tab.getStringWidthFloat ("dB"), plain.getStringWidthFloat ("dB"));

    const auto condensed = condensedFont (12.0f, 3, true);
    EXPECT_FLOAT_EQ (condensed.getStringWidthFloat ("71"), condensed.getStringWidthFloat ("80"));
}
