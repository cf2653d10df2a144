#pragma once

#include "HostedPlugin.h"

#include <iosfwd>

namespace host
{
/** The compressor's presets seen from outside the plug-in: the factory table and the user's
    preset files, read through the plug-in's own shared code, applied to a hosted instance the
    way a load inside the plug-in does it: defaults first, then the listed values, then the
    automatic-release rule. `bypass` is never touched. */
void listPresets (std::ostream& out);

/** Applies the factory preset of that name, or else the user preset file of that name. */
bool applyPreset (HostedPlugin& hosted, const juce::String& name, juce::String& error);

/** The hosted plug-in's whole state (as a host saves it with a project), to and from a file. */
bool saveState (HostedPlugin& hosted, const juce::File& file, juce::String& error);
bool restoreState (HostedPlugin& hosted, const juce::File& file, juce::String& error);
} // namespace host
