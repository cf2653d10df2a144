#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarrow
{
/** Text drawing that keeps glyph origins on the device pixel grid, so text stays crisp at every
    interface scale, plus the framework's label and value text conventions.

    Thread safety: message thread only (reads the palette and the font cache).
*/
/** Told of every text drawn in a box too small to hold it whole (cut, ellipsised or running
    over), so that layout checks can find them; none by default. */
using CutTextObserver = std::function<void (const juce::String& text)>;
void setCutTextObserver (CutTextObserver observer);

/** Tells the observer, if there is one, that a box cut the text. */
void reportCutText (const juce::String& text);

/** Draws the glyphs with each origin moved to the nearest device pixel. */
void drawGlyphsSnapped (juce::Graphics& g, juce::GlyphArrangement glyphs);

/** JUCE's fitted-text layout in the current font, snapped; nothing for empty text or an empty or
    clipped-away rectangle. */
void drawFittedTextSnapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification, int maximumLines, float minimumHorizontalScale = 0.0f);

/** One line from x on the baseline; right or centred justification shift it by its width. */
void drawLineSnapped (juce::Graphics& g, const juce::String& text, float x, float baselineY, int justificationFlags);

/** One line in the box: drops extra kerning, then squeezes down to 80 % before it overflows. */
void drawTextShrunk (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification, bool useEllipsis = true);

/** The font drawTextShrunk would end up using for the text in a box of that width. */
juce::Font shrunkFont (juce::Font font, const juce::String& text, float width);

/** Upper-cases each word, except units and short words already in capitals. */
juce::String labelCase (const juce::String& text);

/** The tabular font for numbers: condensed in basalt, Geist otherwise. */
juce::Font valueFont (float size, int weight);

/** Upper-case label with a soft dark shadow, centred on x. */
void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size, float alpha, float maximumWidth);

/** A number with a smaller unit after it on one baseline; flag bit 0 = left-aligned. */
void drawValueText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& number, float size, const juce::String& unit, juce::Colour colour, int flags, float alpha);
} // namespace tarrow
