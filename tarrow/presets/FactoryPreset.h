#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tarrow
{
/** One row of a product's factory preset table. Values are in each parameter's own units and
    are applied in list order on top of the defaults.

    Thread safety: a plain value; built once on the message thread and read-only afterwards.
*/
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
    juce::String description;
};

using FactoryPresetList = std::vector<FactoryPreset>;
} // namespace tarrow
