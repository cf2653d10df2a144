#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace host
{
/** What the X server shows in a rectangle of the screen, as a user would see it (every window in
    it, the plug-in's own embedded view included). Invalid where there is no X display. */
juce::Image captureScreenArea (juce::Rectangle<int> area);

/** What the screen shows where the window is, at the screen's own pixels: on Linux the X
    screen's area, on Windows the window's rectangle copied from the screen (a DPI-aware process
    sees physical pixels). Invalid where neither can be read. */
juce::Image captureWindow (juce::Component& window);
} // namespace host
