#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarrow
{
/** The three skins: light, dark, and the near-black skin of the basalt widget family. */
enum class Skin
{
    instrument = 0,
    studio = 1,
    basalt = 2
};

/** The product's four accent colours (accent 1 to accent 4). */
struct Accent
{
    juce::Colour c1, c2, c3, c4;
};

/** The process-wide colours every framework widget paints from.

    Thread safety: message thread only.
*/
struct Palette
{
    juce::Colour base, window, raised, widget, panel, button, buttonHover, hairline, outline, wash,
        washStrong, text, textDim, textFaint, textOff, warning, caution, good, backdrop, bright;
    bool dark = true;
    Accent accent;
    Skin skin = Skin::studio;

    /** The palette before any skin was applied: the studio column with dimmer secondary text. */
    static Palette preSkin();
    /** One skin's column, with the given accent. */
    static Palette forSkin (Skin skin, const Accent& accent);
};

/** The process-wide palette. */
Palette& currentPalette();

/** Fills the palette from the skin's column and copies the accent in; basalt overwrites the
    accent with its own lavender set first. */
void applySkin (Skin skin, Accent& accent);

juce::Colour emphasis();
juce::Colour menuHighlight();
juce::ColourGradient accentGradient (juce::Point<float> p1, juce::Point<float> p2, float alpha);

/** A colour with its alpha byte set to round(a * 255), clamped. */
juce::Colour withAlpha (juce::Colour c, float a);
/** A colour with its alpha byte multiplied by m (at most 255). */
juce::Colour alphaTimes (juce::Colour c, float m);
} // namespace tarrow
