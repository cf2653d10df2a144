// Loads the built LV2 bundle as a host does and runs it with a block longer than the length it
// announced: the plug-in must neither allocate on the audio thread nor sound different.

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t announced = 512;
constexpr uint32_t longBlock = 16 * announced;
constexpr std::size_t eventBytes = 32 * 1024;

struct UridMap
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1)).first->second;
    }

    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature { this, map };
};

const LV2_Descriptor* loadDescriptor()
{
    static auto* module = dlopen (CORVEL_LV2_PATH "/libCorvel Compressor.so", RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return nullptr;

    using Entry = const LV2_Descriptor* (*) (uint32_t);
    auto* entry = reinterpret_cast<Entry> (dlsym (module, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr;
}

/** One instance with the ports a host connects: stereo in and out (sidechain left unconnected),
    the event ports and the control ports. */
struct Instance
{
    Instance (const LV2_Descriptor& d, UridMap& urids, const std::vector<float> (&input)[2]) : descriptor (d)
    {
        const auto intType = UridMap::map (&urids, LV2_ATOM__Int);
        options[0] = { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &announced };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature }, optionsFeature { LV2_OPTIONS__options, options }, bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &bounded, nullptr };
        handle = d.instantiate (&d, 48000.0, CORVEL_LV2_PATH, features);

        eventsIn.resize (eventBytes / sizeof (uint64_t));
        eventsOut.resize (eventBytes / sizeof (uint64_t));
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn.data());
        in->atom = { sizeof (LV2_Atom_Sequence_Body), UridMap::map (&urids, LV2_ATOM__Sequence) };
        outputs[0].assign (input[0].size(), 0.0f);
        outputs[1].assign (input[0].size(), 0.0f);

        if (handle == nullptr)
            return;

        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            d.connect_port (handle, ch, const_cast<float*> (input[ch].data()));
            d.connect_port (handle, 4 + ch, outputs[ch].data());
        }
        d.connect_port (handle, 6, eventsIn.data());
        d.connect_port (handle, 7, eventsOut.data());
        d.connect_port (handle, 8, &latency);
        d.connect_port (handle, 9, &freeWheeling);
        d.connect_port (handle, 10, &enabled);
        d.activate (handle);
    }

    ~Instance()
    {
        if (handle != nullptr)
            descriptor.cleanup (handle);
    }

    /** Runs `samples` from `offset` of the host's buffers, as a host does, connecting them anew. */
    void runAt (const std::vector<float> (&input)[2], uint32_t offset, uint32_t samples)
    {
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            descriptor.connect_port (handle, ch, const_cast<float*> (input[ch].data() + offset));
            descriptor.connect_port (handle, 4 + ch, outputs[ch].data() + offset);
        }
        run (samples);
    }

    void run (uint32_t samples)
    {
        reinterpret_cast<LV2_Atom*> (eventsOut.data())->size = eventBytes - sizeof (LV2_Atom);
        descriptor.run (handle, samples);
    }

    const LV2_Atom& writtenEvents() const { return *reinterpret_cast<const LV2_Atom*> (eventsOut.data()); }

    const LV2_Descriptor& descriptor;
    LV2_Options_Option options[2] {};
    LV2_Handle handle = nullptr;
    std::vector<uint64_t> eventsIn, eventsOut;
    std::vector<float> outputs[2];
    float latency = 0.0f, freeWheeling = 1.0f, enabled = 1.0f;
};

TEST (Lv2BlockSplit, ALongBlockNeitherAllocatesNorSoundsDifferent)
{
    // The sanitizer builds (which own the allocator) build the bundle only on request.
    if (! testing_support::ScopedAllocationCounter::isAvailable() && ! std::filesystem::exists (CORVEL_LV2_PATH "/libCorvel Compressor.so"))
        GTEST_SKIP() << "the instrumented LV2 bundle is not built (target CorvelCompressor_LV2)";
    const auto* descriptor = loadDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();

    // A level that jumps every 1000 samples, so that the compressor moves across the pieces.
    std::vector<float> input[2];
    for (int ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < longBlock + announced; ++i)
            input[ch].push_back (((i / 1000) % 2 == 0 ? 0.8f : 0.05f) * std::sin (0.05f * static_cast<float> (i) + static_cast<float> (ch)));

    UridMap urids;
    Instance reference (*descriptor, urids, input), whole (*descriptor, urids, input);
    ASSERT_NE (reference.handle, nullptr);
    ASSERT_NE (whole.handle, nullptr);

    for (uint32_t at = 0; at < longBlock; at += announced)
        reference.runAt (input, at, announced);

    {
        testing_support::ScopedAllocationCounter allocations;
        whole.run (longBlock);
        if (testing_support::ScopedAllocationCounter::isAvailable())
        {
            EXPECT_EQ (allocations.count(), 0u);
        }
    }

    for (int ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < longBlock; ++i)
            ASSERT_EQ (whole.outputs[ch][i], reference.outputs[ch][i]) << "channel " << ch << " sample " << i;

    EXPECT_GE (whole.writtenEvents().size, sizeof (LV2_Atom_Sequence_Body));
    EXPECT_LE (whole.writtenEvents().size, eventBytes - sizeof (LV2_Atom));

    // The host's own connections hold again for the next block, which it does not renew.
    whole.outputs[0].assign (whole.outputs[0].size(), 0.0f);
    whole.run (announced);
    reference.runAt (input, 0, announced);
    for (uint32_t i = 0; i < static_cast<uint32_t> (announced); ++i)
        ASSERT_EQ (whole.outputs[0][i], reference.outputs[0][i]) << "sample " << i;
}
} // namespace
