#pragma once

#include <juce_core/juce_core.h>

namespace host
{
/** `chain`: the cost of plug-ins in one process, each block passed through all of them in turn as
    a DAW's chain does, each timed; rounds rotate the order, and every figure is also given as a
    ratio to the first plug-in's in the same round. Returns the exit code. */
int runChain (const juce::StringArray& args);
} // namespace host
