/*
 * Keeps the release time and the auto-release switch consistent when state is saved, loaded or
 * applied. Saving derives the switch from the processor's live release, while loading and applying
 * let a switch that is on pull the release to its range start. The first two edit the state tree,
 * the last the live parameters.
 */
#include "vise/ViseRules.h"

#include "tarrow/presets/ParameterSnapshot.h"
#include "tarrow/ui/basalt/GrRangeSwitch.h"
#include "vise/ParameterIds.h"
#include "vise/StateProperties.h"

namespace vise
{
namespace
{
    // These match the layout in which AudioProcessorValueTreeState stores its parameters: one
    // PARAM child each, with an id and a plain, unnormalised value.
    const juce::Identifier paramType { "PARAM" }, idProp { "id" }, valueProp { "value" };

    bool isChildFor (const juce::ValueTree& child, const char* id) { return child.hasType (paramType) && child.getProperty (idProp).toString() == id; }

    // Either pointer is null if the processor lacks that parameter, so callers check exists()
    // before using them.
    struct ReleasePair
    {
        juce::RangedAudioParameter* release = nullptr;
        juce::RangedAudioParameter* autoRelease = nullptr;

        explicit ReleasePair (juce::AudioProcessor& processor)
            : release (tarrow::snapshot::findParameter (processor, ids::release)),
              autoRelease (tarrow::snapshot::findParameter (processor, ids::autoRelease))
        {
        }

        bool exists() const noexcept { return release != nullptr && autoRelease != nullptr; }
    };

    juce::ValueTree childFor (const juce::ValueTree& tree, const char* id)
    {
        for (const auto& child : tree)
            if (isChildFor (child, id))
                return child;

        return {};
    }

    bool isOn (double switchValue) { return switchValue >= 0.5; }
} // namespace

void ViseRules::normaliseForSaving (juce::ValueTree& tree, juce::AudioProcessor& processor) const
{
    const ReleasePair pair (processor);

    if (! pair.exists())
        return;

    const auto on = isAutoRelease (pair.release->getValue()) ? 1.0 : 0.0;

    // A ValueTree is a handle to shared data, so writing through the copied child changes the tree
    // itself.
    for (auto child : tree)
        if (isChildFor (child, ids::autoRelease))
            child.setProperty (valueProp, on, nullptr);
}

void ViseRules::normaliseLoaded (juce::ValueTree& tree, juce::AudioProcessor& processor) const
{
    const ReleasePair pair (processor);

    if (! pair.exists())
        return;

    const auto autoChild = childFor (tree, ids::autoRelease);
    auto releaseChild = childFor (tree, ids::release);

    // Stored values are in milliseconds and must be normalised before the test. With the switch
    // on, a release outside the automatic zone becomes 5 ms in Vise's layout. A switch that is off
    // changes nothing, nor does a missing child.
    if (autoChild.isValid() && releaseChild.isValid() && isOn (autoChild.getProperty (valueProp))
        && ! isAutoRelease (pair.release->convertTo0to1 (static_cast<float> (releaseChild.getProperty (valueProp)))))
        releaseChild.setProperty (valueProp, static_cast<double> (pair.release->getNormalisableRange().start), nullptr);
}

void ViseRules::adjustAfterApplying (juce::AudioProcessor& processor) const
{
    const ReleasePair pair (processor);

    // The test on the release avoids a needless gesture when it is already at the automatic end.
    if (pair.exists() && isOn (pair.autoRelease->getValue()) && ! isAutoRelease (pair.release->getValue()))
        tarrow::snapshot::setWithGesture (*pair.release, pair.release->convertTo0to1 (pair.release->getNormalisableRange().start));
}

std::vector<tarrow::NumericStateProperty> ViseRules::numericStateProperties() const
{
    using tarrow::basalt::GrRangeSwitch;
    // The first and last choices serve as the bounds, so the list must stay sorted.
    return { { properties::grRange, GrRangeSwitch::choices.front(), GrRangeSwitch::choices.back() } };
}
} // namespace vise
