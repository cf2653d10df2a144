// Loads the built VST3 bundle as a host does and processes blocks on the test's thread: neither
// JUCE's wrapper nor the plug-in may call the allocator there, at the announced block size or
// in a block longer than announced (which the entry point splits).

#include "formats/vst3/SdkInterfaces.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr int32 announced = 256;
constexpr double rate = 48000.0;

/** The bundle's audio component and its processor, set up and active, or nothing. */
struct Component
{
    Component()
    {
        const std::filesystem::path bundle (CORVEL_VST3_PATH);
        const auto binary = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
        static auto* module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return;

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory*(PLUGIN_API*) ();
        static const auto entered = [&]
        {
            auto* entry = reinterpret_cast<EntryFunction> (dlsym (module, "ModuleEntry"));
            return entry != nullptr && entry (module);
        }();
        auto* getFactory = reinterpret_cast<FactoryFunction> (dlsym (module, "GetPluginFactory"));
        auto* factory = entered && getFactory != nullptr ? getFactory() : nullptr;
        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            void* made = nullptr;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
                && factory->createInstance (info.cid, Vst::IComponent_iid, &made) == kResultOk)
                component = static_cast<Vst::IComponent*> (made);
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;

        void* queried = nullptr;
        if (component->queryInterface (Vst::IAudioProcessor_iid, &queried) != kResultOk)
            return;
        processor = static_cast<Vst::IAudioProcessor*> (queried);

        // As hosts do: the main buses on, the sidechain left off.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, announced, rate };
        if (component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
            && processor->setupProcessing (setup) == kResultOk && component->setActive (true) == kResultOk)
            active = processor->setProcessing (true) == kResultOk;
    }

    ~Component()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    bool active = false;
};

// Interfaces are never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/** One point a block for one parameter, as a host's automation lane sends it. */
class HostQueue final : public Vst::IParamValueQueue
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        offset = 0;
        v = value;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id = 0;
    Vst::ParamValue value = 0.0;
};

class HostChanges final : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return 1; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index == 0 ? &queue : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    HostQueue queue;
};

#pragma GCC diagnostic pop

/** The id JUCE's wrapper gives a parameter: its id's hash, without the sign bit. */
Vst::ParamID vst3Id (const char* parameterId)
{
    return static_cast<Vst::ParamID> (juce::String (parameterId).hashCode()) & 0x7fffffffu;
}

/** A host's stereo buffers and what it hands the plug-in each block: the main bus in and out
    (the sidechain left off), a playing transport and, where asked, a threshold that moves. */
struct HostBlock
{
    explicit HostBlock (int32 length) : numSamples (length)
    {
        for (auto* channels : { &in, &out })
            for (auto& channel : *channels)
                channel.assign (static_cast<size_t> (length), 0.0f);
        for (int c = 0; c < 2; ++c)
        {
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers32 = inPointers;
        outputBus.channelBuffers32 = outPointers;

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = rate;
        context.tempo = 120.0;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = length;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.processContext = &context;
    }

    void automateThreshold()
    {
        changes.queue.id = vst3Id ("threshold");
        data.inputParameterChanges = &changes;
    }

    /** Fills the input with a tone whose level jumps, so that the compressor works, and moves
        an automated threshold. */
    void fill (int64 start)
    {
        changes.queue.value = 0.2 + 0.6 * static_cast<double> ((start / numSamples) % 50) / 50.0;
        for (int c = 0; c < 2; ++c)
            for (int32 i = 0; i < numSamples; ++i)
            {
                const auto t = start + i;
                in[static_cast<size_t> (c)][static_cast<size_t> (i)] = ((t / 3000) % 2 == 0 ? 0.8f : 0.05f) * std::sin (0.03f * static_cast<float> (t) + static_cast<float> (c));
            }
        context.projectTimeSamples = start;
    }

    int32 numSamples;
    std::vector<float> in[2], out[2];
    float* inPointers[2] {};
    float* outPointers[2] {};
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    Vst::ProcessContext context {};
    HostChanges changes;
    Vst::ProcessData data {};
};

TEST (Vst3AudioThread, ProcessingNeverAllocates)
{
    if (! testing_support::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer's runtime owns the allocator";

    Component plugin;
    ASSERT_TRUE (plugin.active) << dlerror();

    struct Case
    {
        const char* name;
        int32 length;
        bool automated;
    };
    for (const auto& c : { Case { "announced size", announced, false }, Case { "four times the announced size", 4 * announced, false }, Case { "automated threshold", announced, true } })
    {
        HostBlock block (c.length);
        if (c.automated)
            block.automateThreshold();
        int64 position = 0;
        // The first blocks may set up what JUCE's wrapper keeps between blocks.
        for (int b = 0; b < 4; ++b, position += c.length)
        {
            block.fill (position);
            ASSERT_EQ (plugin.processor->process (block.data), kResultOk) << c.name;
        }

        std::size_t calls = 0;
        for (int b = 0; b < 40; ++b, position += c.length)
        {
            block.fill (position);
            testing_support::ScopedAllocationCounter allocations;
            ASSERT_EQ (plugin.processor->process (block.data), kResultOk) << c.name;
            calls += allocations.count();
        }
        EXPECT_EQ (calls, 0u) << c.name;

        float peak = 0.0f;
        for (const auto& channel : block.out)
            for (const auto x : channel)
                peak = std::max (peak, std::abs (x));
        EXPECT_GT (peak, 0.01f) << c.name << ": the plug-in must have produced sound";
    }
}
} // namespace
