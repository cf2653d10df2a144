#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
// Shared shapes: focus marks, line icons, the instrument skin's raised key and the silver gradient.
// Thread safety: message thread only (they read the palette).

/** A rounded outline 3 px outside r; accent 1, or text in the instrument skin. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/** A pearl-white outline of the component's bounds, only while it has keyboard focus. */
void drawFocusOutline (juce::Graphics& g, const juce::Component& component, float radius);

/** Strokes a path drawn on a 24 x 24 grid, scaled to fit and centred in the area. */
void drawIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth);

/** The instrument skin's raised key; push 0..1 lowers the face onto its side. */
void drawKeyFace (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour face, float push);

/** The diagonal silver gradient, alphas multiplied by the factor. */
juce::ColourGradient silverGradient (juce::Rectangle<float> r, float alpha);

/** The power symbol on the 24 x 24 grid. */
juce::Path powerIcon();
} // namespace tarrow
