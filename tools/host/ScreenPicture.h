#pragma once

#include <juce_graphics/juce_graphics.h>

namespace host
{
/** What the X server shows in a rectangle of the screen, as a user would see it (every window in
    it, the plug-in's own embedded view included). Invalid where there is no X display. */
juce::Image captureScreenArea (juce::Rectangle<int> area);
} // namespace host
