#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

namespace corvel::lv2
{
/** The parameters the LV2 bundle publishes as input control ports, in port order: every one but
    the bypass, which the wrapper drives from its `lv2:enabled` port (tools/lv2ttl numbers them the
    same way, after JUCE's own ports). */
std::vector<juce::RangedAudioParameter*> controlParameters (juce::AudioProcessor& processor);

/** The index of the first control port: after JUCE's audio ports and its five others (the two
    atom sequences, latency, free-wheeling and enabled). */
uint32_t firstControlPort (const juce::AudioProcessor& processor);

/** One instance's control ports. A port's value reaches its parameter when the host changes it,
    so a state the plug-in restored is not overwritten by ports that did not move. */
class ControlPorts
{
public:
    ControlPorts (juce::AudioProcessor& processor, const LV2_URID_Map* map);

    /** True when `port` is one of the control ports (then it is connected here). */
    bool connect (uint32_t port, void* data);

    /** Audio thread, before the wrapper's run: hands moved ports to their parameters. */
    void apply() noexcept;

    /** Audio thread, after the wrapper's run: takes the wrapper's patch:Set messages out of its
        output, as no parameter is a property any more (a host warned of each one, and the ports'
        own changes came back as such messages). */
    void stripPatchMessages() noexcept;

    juce::AudioProcessor& processor;

private:
    const std::vector<juce::RangedAudioParameter*> parameters;
    const uint32_t first;
    const uint32_t outputPort;
    LV2_URID objectType = 0, patchSet = 0;
    std::vector<const float*> ports;
    std::vector<float> lastSeen;
    LV2_Atom_Sequence* output = nullptr;
};

/** The processor JUCE's wrapper created during the current thread's instantiation, taken once. */
juce::AudioProcessor* takeCreatedProcessor();

/** The instances' control ports by the wrapper's handle; lookups take no lock. */
void registerPorts (LV2_Handle handle, std::unique_ptr<ControlPorts> ports);
ControlPorts* findPorts (LV2_Handle handle) noexcept;
void unregisterPorts (LV2_Handle handle);
} // namespace corvel::lv2
