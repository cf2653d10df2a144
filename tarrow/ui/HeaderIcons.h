#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarrow
{
// The header's line icons on the 24 x 24 grid (drawn with drawIcon).
// Thread safety: stateless.

juce::Path previousIcon();
juce::Path nextIcon();
juce::Path saveIcon();
/** The curved undo arrow; redo is this mirrored about the grid's centre line. */
juce::Path undoIcon();
juce::Path redoIcon();
juce::Path copyIcon();
juce::Path settingsIcon();
juce::Path chevronDownIcon();
} // namespace tarrow
