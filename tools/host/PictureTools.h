#pragma once

#include <juce_core/juce_core.h>

namespace host
{
/** The picture commands: `screen OUT.png X Y W H` (what the X screen shows there),
    `picture-box PNG X Y W H [--level L]` (the box around the pixels at least L bright, 0..255,
    default 128: light text on a dark face) and `picture-diff A.png B.png [X Y W H]` (how many
    pixels differ by more than a small tolerance). Returns the exit status; 2 for bad arguments. */
bool isPictureCommand (const juce::String& command);
int runPictureCommand (const juce::String& command, const juce::StringArray& args);
} // namespace host
