#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
// Shared shapes: focus marks, line icons, the instrument skin's raised key and the silver gradient.
// Thread safety: message thread only (they read the palette).

/** The keyboard-focus ring: a 2 px rounded outline just inside r (a control's bounds clip
    anything outside them), pearl white in basalt, accent 1 in studio, text in instrument. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/** The focus ring around the component's bounds, only while it has keyboard focus. */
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
