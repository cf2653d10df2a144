#pragma once

#include "tarrow/presets/ProductRules.h"
#include "vise/dsp/EngineSettings.h"

namespace vise
{
/** The compressor's rules for its settings. Automatic release is the Release knob at its bottom
    end; the `autoRelease` switch only mirrors that position: where settings are written it is
    derived from `release`, and where they are read back or applied a switch that is on moves
    `release` to its bottom end. Both apply only to a processor that has both parameters. The
    history range is a number of dB within the range switch's choices.

    Thread safety: stateless, as the framework's rules are.
*/
class ViseRules : public tarrow::ProductRules
{
public:
    /** Whether a normalised `release` position means automatic release. */
    static constexpr bool isAutoRelease (float normalisedRelease) noexcept { return normalisedRelease <= autoReleaseBelow; }

    void normaliseForSaving (juce::ValueTree& tree, juce::AudioProcessor& processor) const override;
    void normaliseLoaded (juce::ValueTree& tree, juce::AudioProcessor& processor) const override;
    void adjustAfterApplying (juce::AudioProcessor& processor) const override;
    std::vector<tarrow::NumericStateProperty> numericStateProperties() const override;
};
} // namespace vise
