#pragma once

#include <string>

namespace lv2ttl
{
/** Publishes every parameter of the description as an input control port as well, numbered after
    JUCE's own ports in the order of its patch:writable list, with the parameter's id as symbol and
    its label, range, default, properties and scale points; and takes the parameters' patch:writable
    and patch:readable lists out, so that hosts use the ports. Hosts record a UI's edits and gestures
    only on ports (a UI's touch names a port index; a parameter has none), which is why the
    plug-in's ports exist. Applying it twice gives the same text. */
std::string addControlPorts (const std::string& ttl);
} // namespace lv2ttl
