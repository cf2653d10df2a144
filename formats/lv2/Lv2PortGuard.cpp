// The LV2 entry point. JUCE 7.0.5's wrapper copies every audio input it declares, and it declares
// the sidechain inputs optional, so a host that leaves them unconnected (or connects NULL) made it
// read from NULL. This entry point hands out JUCE's descriptor with its instance functions
// replaced: instantiation connects the inputs to silence before the host connects anything, and a
// NULL connection of an input becomes silence too; blocks longer than the host announced run in
// pieces (Lv2BlockSplit.h). The handle stays JUCE's own, so its state interface and its UI's
// instance access see what they expect.

#include "Lv2BlockSplit.h"

#include "Lv2ControlPorts.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// JUCE's own entry point, renamed when its wrapper is compiled (cmake/Lv2Format.cmake).
extern "C" const LV2_Descriptor* corvel_juce_lv2_descriptor (uint32_t index);

namespace
{
constexpr auto audioInputPorts = corvel::Lv2BlockSplit::audioInputPorts;
corvel::Lv2BlockSplits splits;

const LV2_Descriptor& juceDescriptor()
{
    static const auto* descriptor = corvel_juce_lv2_descriptor (0);
    return *descriptor;
}

// One zero buffer for every instance, as long as the longest block any host announced. It only
// grows; older buffers stay alive because instances may still be connected to them.
std::mutex silenceLock;
std::vector<std::unique_ptr<float[]>> silenceBuffers;
std::atomic<const float*> silence { nullptr };
uint32_t silenceLength = 0;

void ensureSilence (uint32_t length)
{
    const std::lock_guard<std::mutex> lock (silenceLock);

    if (length <= silenceLength && silence.load() != nullptr)
        return;

    silenceBuffers.push_back (std::make_unique<float[]> (length)); // value-initialised: zeros
    silenceLength = length;
    silence.store (silenceBuffers.back().get());
}

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}

/** The host's maximum block length from its options; 0 when it gives none. */
uint32_t maxBlockLength (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));

    if (map == nullptr || options == nullptr)
        return 0;

    const auto key = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map->map (map->handle, LV2_ATOM__Int);
    const auto longType = map->map (map->handle, LV2_ATOM__Long);

    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->key != key || o->value == nullptr)
            continue;
        if (o->type == intType && *static_cast<const int32_t*> (o->value) > 0)
            return static_cast<uint32_t> (*static_cast<const int32_t*> (o->value));
        if (o->type == longType && *static_cast<const int64_t*> (o->value) > 0)
            return static_cast<uint32_t> (*static_cast<const int64_t*> (o->value));
    }

    return 0;
}

void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    if (auto* split = splits.find (instance))
        split->connect (port, data);

    if (data == nullptr && port < audioInputPorts)
        data = const_cast<float*> (silence.load());

    if (auto* ports = corvel::lv2::findPorts (instance); ports != nullptr && ports->connect (port, data))
        return;

    juceDescriptor().connect_port (instance, port, data);
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
{
    // Without a block length (JUCE refuses such hosts too) the silence could be too short.
    const auto length = maxBlockLength (features);
    if (length == 0)
        return nullptr;

    ensureSilence (length);
    corvel::lv2::takeCreatedProcessor();
    auto* instance = juceDescriptor().instantiate (descriptor, rate, bundle, features);
    auto* processor = corvel::lv2::takeCreatedProcessor();

    if (instance == nullptr)
        return nullptr;

    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    if (processor != nullptr)
        corvel::lv2::registerPorts (instance, std::make_unique<corvel::lv2::ControlPorts> (*processor, map));

    // Without a table slot (hundreds of instances) a longer block still works, JUCE's way.
    auto split = std::make_unique<corvel::Lv2BlockSplit> (juceDescriptor(), instance, length, silence.load(), map->map (map->handle, LV2_ATOM__Sequence));
    if (splits.add (instance, split.get()))
        split.release();

    for (uint32_t port = 0; port < audioInputPorts; ++port)
        connectPort (instance, port, nullptr);

    return instance;
}

void run (LV2_Handle instance, uint32_t samples)
{
    auto* ports = corvel::lv2::findPorts (instance);

    if (ports != nullptr)
        ports->apply();

    if (auto* split = splits.find (instance))
        split->run (samples);
    else
        juceDescriptor().run (instance, samples);

    if (ports != nullptr)
        ports->stripPatchMessages();
}

void cleanup (LV2_Handle instance)
{
    // Out of the tables first: a new instance may get the same address once JUCE's is freed.
    corvel::lv2::unregisterPorts (instance);
    std::unique_ptr<corvel::Lv2BlockSplit> split (splits.remove (instance));
    juceDescriptor().cleanup (instance);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor guarded = []
    {
        auto d = juceDescriptor();
        d.instantiate = instantiate;
        d.connect_port = connectPort;
        d.run = run;
        d.cleanup = cleanup;
        return d;
    }();

    return &guarded;
}
