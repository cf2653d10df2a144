#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Draws the path's drop shadow (radius and offset in g's units) from the picture cache: each
    shadow is rendered once per shape, size, colour and device scale, at the device's pixels.

    Thread safety: message thread only.
*/
void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name);
} // namespace tarrow
