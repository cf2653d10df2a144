#include "Lv2ControlPorts.h"

#include <lv2/patch/patch.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

// JUCE's LV2 wrapper makes its processor with createPluginFilter(); the LV2 module is linked with
// --wrap for its mangled name (cmake/Lv2Format.cmake), so the entry point learns which processor
// belongs to the instance being made.
extern "C" juce::AudioProcessor* __real__Z18createPluginFilterv();
extern "C" juce::AudioProcessor* __wrap__Z18createPluginFilterv();

namespace corvel::lv2
{
namespace
{
    constexpr uint32_t juceOtherPorts = 5;
    constexpr size_t maxInstances = 256;
    constexpr float defaultTolerance = 1.0e-6f;

    thread_local juce::AudioProcessor* created = nullptr;

    struct Slot
    {
        std::atomic<LV2_Handle> handle { nullptr };
        std::unique_ptr<ControlPorts> ports;
    };

    std::array<Slot, maxInstances> slots;
    std::mutex slotsLock; // between instantiations and clean-ups only; lookups read the handles
} // namespace

std::vector<juce::RangedAudioParameter*> controlParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;
    const auto* bypass = processor.getBypassParameter();

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && parameter != bypass)
            result.push_back (ranged);

    return result;
}

uint32_t firstControlPort (const juce::AudioProcessor& processor)
{
    return static_cast<uint32_t> (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels()) + juceOtherPorts;
}

ControlPorts::ControlPorts (juce::AudioProcessor& p, const LV2_URID_Map* map)
    : processor (p),
      parameters (controlParameters (p)),
      first (firstControlPort (p)),
      outputPort (first - juceOtherPorts + 1), // the atom input, then the output
      ports (parameters.size(), nullptr),
      lastSeen (parameters.size(), std::numeric_limits<float>::quiet_NaN())
{
    if (map != nullptr)
    {
        objectType = map->map (map->handle, LV2_ATOM__Object);
        patchSet = map->map (map->handle, LV2_PATCH__Set);
    }
}

bool ControlPorts::connect (uint32_t port, void* data)
{
    if (port == outputPort)
        output = static_cast<LV2_Atom_Sequence*> (data);

    if (port < first || port - first >= ports.size())
        return false;

    ports[port - first] = static_cast<const float*> (data);
    return true;
}

void ControlPorts::apply() noexcept
{
    for (size_t i = 0; i < ports.size(); ++i)
    {
        if (ports[i] == nullptr)
            continue;

        const auto value = *ports[i];

        // Equal values and NaN (never equal) from the host leave the parameter alone.
        if (! std::isfinite (value) || value == lastSeen[i])
            continue;

        auto& parameter = *parameters[i];
        const auto normalised = parameter.convertTo0to1 (value);
        const auto firstSight = std::isnan (lastSeen[i]);
        lastSeen[i] = value;

        // A port first seen at its default leaves a restored state alone: hosts (JUCE's among them)
        // restore the plug-in's state into a fresh instance whose ports hold the defaults.
        if (firstSight && std::abs (normalised - parameter.getDefaultValue()) < defaultTolerance)
            continue;

        if (normalised != parameter.getValue())
            parameter.setValueNotifyingHost (normalised);
    }
}

void ControlPorts::stripPatchMessages() noexcept
{
    if (output == nullptr || patchSet == 0)
        return;

    // Kept events move forward over the dropped ones (each is padded to 8 bytes, as LV2 atoms are).
    auto* const body = reinterpret_cast<uint8_t*> (&output->body + 1);
    auto* const end = reinterpret_cast<uint8_t*> (&output->body) + output->atom.size;
    auto* kept = body;

    for (auto* at = body; at + sizeof (LV2_Atom_Event) <= end;)
    {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (at);
        const auto size = sizeof (LV2_Atom_Event) + ((event->body.size + 7u) & ~7u);
        const auto isPatchSet = event->body.type == objectType
                                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == patchSet;

        if (! isPatchSet)
        {
            if (kept != at)
                std::memmove (kept, at, size);
            kept += size;
        }

        at += size;
    }

    output->atom.size = static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)) + static_cast<uint32_t> (kept - body);
}

juce::AudioProcessor* takeCreatedProcessor()
{
    return std::exchange (created, nullptr);
}

void registerPorts (LV2_Handle handle, std::unique_ptr<ControlPorts> ports)
{
    const std::lock_guard<std::mutex> lock (slotsLock);

    for (auto& slot : slots)
    {
        if (slot.handle.load() == nullptr)
        {
            slot.ports = std::move (ports);
            slot.handle.store (handle);
            return;
        }
    }
}

ControlPorts* findPorts (LV2_Handle handle) noexcept
{
    for (auto& slot : slots)
        if (slot.handle.load() == handle)
            return slot.ports.get();

    return nullptr;
}

void unregisterPorts (LV2_Handle handle)
{
    const std::lock_guard<std::mutex> lock (slotsLock);

    for (auto& slot : slots)
    {
        if (slot.handle.load() == handle)
        {
            slot.handle.store (nullptr);
            slot.ports.reset();
        }
    }
}
} // namespace corvel::lv2

juce::AudioProcessor* __wrap__Z18createPluginFilterv()
{
    auto* processor = __real__Z18createPluginFilterv();
    corvel::lv2::created = processor;
    return processor;
}
