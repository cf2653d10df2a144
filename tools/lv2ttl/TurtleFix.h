#pragma once

#include <string>

namespace lv2ttl
{
/** Repairs the plug-in description JUCE 7.0.5's LV2 helper writes (dsp.ttl):
    - a discrete parameter's scale points carry values in its own range (JUCE writes normalised
      values, so a choice of five over 0..4 showed as 0, 0.25 ... 1);
    - the parameter `dropId` is left out, declaration and patch lists alike (the bypass, which the
      wrapper already drives from the `lv2:enabled` port, so a host would show it twice);
    - a maintainer's homepage or mailbox with an empty address is left out (an empty IRI is the
      description's own location, which hosts show as the bundle's file URL).
    Applying it twice gives the same text. */
std::string fixTurtle (const std::string& ttl, const std::string& dropId);
} // namespace lv2ttl
