/*
 * Builds the colour set for a skin and keeps the one in use in a function-local static. applySkin
 * assigns a whole new palette into that same object, so references to it stay good while colours
 * copied out of it go stale. The functions below it derive tints from the palette in use at the
 * time of the call.
 */
#include "tarrow/ui/Palette.h"

namespace tarrow
{
namespace
{
    using C = juce::Colour;

    Palette column (Skin skin)
    {
        Palette p;
        p.skin = skin;

        switch (skin)
        {
            case Skin::instrument:
                // The values are matched to Palette's fields by position, so a field added or
                // moved there must be added or moved in all three columns. The accent is left
                // empty for the caller to fill.
                p = { C (0xFFC6C6BF), C (0xFFD4D4CE), C (0xFFE2E2DC), C (0xFFDCDCD6), C (0xFFECECE7), C (0xFFECECE7), C (0xFFF6F6F2), C (0x26141514), C (0x55141514), C (0x14141514), C (0x33141514), C (0xFF141514), C (0xFF4A4C49), C (0xFF585A55), C (0xFFA3A59F), C (0xFFD93B2B), C (0xFFE0A106), C (0xFF2F9E5B), C (0xFFBFC1BD), C (0xFFDCDCD6), false, {}, skin };
                break;
            case Skin::studio:
                p = { C (0xFF07090D), C (0xFF0D1117), C (0xFF131821), C (0xFF11161E), C (0xFF1A212C), C (0xFF222A36), C (0xFF2B3442), C (0x14FFFFFF), C (0x26FFFFFF), C (0x0DFFFFFF), C (0x1AFFFFFF), C (0xFFE9EDF3), C (0xFF9AA4B3), C (0xFF808A9A), C (0xFF3C4452), C (0xFFFF4D5E), C (0xFFFFB547), C (0xFF3DDC97), C (0xFF07090D), C (0xFFFFFFFF), true, {}, skin };
                break;
            case Skin::basalt:
                p = { C (0xFF050506), C (0xFF0A0A0C), C (0xFF101013), C (0xFF0D0D10), C (0xFF15151A), C (0xFF17171C), C (0xFF222229), C (0x18EDEAF2), C (0x2CEDEAF2), C (0x10EDEAF2), C (0x22EDEAF2), C (0xFFEDEAF2), C (0xFFAAA7B5), C (0xFF8A8796), C (0xFF3A3942), C (0xFFFF6B7A), C (0xFFFFC46B), C (0xFF8DB8FF), C (0xFF000000), C (0xFFF2EFFA), true, {}, skin };
                break;
        }

        return p;
    }
} // namespace

Palette Palette::forSkin (Skin skin, const Accent& accent)
{
    auto p = column (skin);
    p.accent = accent;
    return p;
}

Palette Palette::preSkin()
{
    auto p = column (Skin::studio);
    p.textDim = C (0xFF8E98A8);
    p.textFaint = C (0xFF566070);
    p.accent = { C (0xFFFF9A3C), C (0xFFFF3D6E), C (0xFFFFBF1A), C (0xFFE4B09A) };
    return p;
}

Palette& currentPalette()
{
    static Palette palette = Palette::preSkin();
    return palette;
}

void applySkin (Skin skin, Accent& accent)
{
    // Written through the reference, so the caller's previous accent is lost unless it kept a
    // copy.
    if (skin == Skin::basalt)
        accent = { C (0xFFD8CCFF), C (0xFF9EC0FF), C (0xFFD8CCFF), C (0xFF1B1834) };

    currentPalette() = Palette::forSkin (skin, accent);
}

juce::Colour withAlpha (juce::Colour c, float a)
{
    // Clamped before the cast, which would wrap: 1.2 gives 306, and that would become 50. In
    // range, 0.16 gives 40.8, rounded to 41.
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (a * 255.0f)));
}

juce::Colour alphaTimes (juce::Colour c, float m)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * m)));
}

juce::Colour emphasis()
{
    const auto& p = currentPalette();

    if (p.skin != Skin::instrument)
        return p.accent.c1;

    // In the light skin a visible third accent wins; a transparent one means unset, and the first
    // accent is toned down instead.
    if (! p.accent.c3.isTransparent())
        return p.accent.c3;

    const auto a = p.accent.c1;
    return a.withSaturation (a.getSaturation() * 0.85f).withBrightness (a.getBrightness() * 0.82f);
}

juce::Colour menuHighlight()
{
    const auto& p = currentPalette();

    if (p.skin != Skin::instrument)
        return withAlpha (p.accent.c1, 0.16f);

    return withAlpha (emphasis(), 0.2f).overlaidWith (withAlpha (p.text, 0.04f));
}

juce::ColourGradient accentGradient (juce::Point<float> p1, juce::Point<float> p2, float alpha)
{
    const auto& p = currentPalette();
    return juce::ColourGradient (alphaTimes (p.accent.c1, alpha), p1, alphaTimes (p.accent.c2, alpha), p2, false);
}
} // namespace tarrow
