// The VST3 entry point. JUCE 7.0.5's wrapper trusts the size field of the trailer it appends to
// the plug-in's state (see ChunkTrailer.h), so a damaged project could make it read far past the
// chunk. This entry point hands out JUCE's factory behind a thin one of its own: the audio
// component it creates is wrapped so that setState first reads the host's stream whole (within a
// bound), hides a trailer whose size does not fit, and only then passes the bytes to JUCE's
// component. Its audio processor interface hands blocks longer than the announced size to JUCE
// in pieces (ProcessSplitter.h), and its setupProcessing leaves the latency settled for the new
// setup. The edit controller is wrapped too, so that the host's editor views are guarded ones
// (ViewGuard.h: hosts that keep a view's first size as their window's minimum). Every other call
// goes to JUCE's objects unchanged.

#include "ChunkTrailer.h"
#include "ControllerGuard.h"
#include "MemoryStream.h"
#include "ProcessSplitter.h"
#include "SdkInterfaces.h"

// Interfaces are released, never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#include <vector>

// JUCE's own entry point, renamed when its wrapper is compiled (cmake/Vst3Format.cmake).
extern "C" Steinberg::IPluginFactory* PLUGIN_API corvel_juce_GetPluginFactory();

namespace
{
using namespace Steinberg;
using corvel::Counted;
using corvel::MemoryStream;
using corvel::sameId;

// A saved state is a few kB; far more is not one of ours (the wrapper itself stops at 100 MB).
constexpr std::size_t maxStateBytes = 16 * 1024 * 1024;
constexpr int32 readChunkBytes = 64 * 1024;

/** The host's stream from its start, whole; false when it cannot be read or is too long. */
bool readWhole (IBStream& stream, std::vector<unsigned char>& bytes)
{
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return false;

    std::vector<unsigned char> chunk (static_cast<std::size_t> (readChunkBytes));

    for (;;)
    {
        int32 got = 0;
        const auto status = stream.read (chunk.data(), readChunkBytes, &got);

        // Some hosts report an odd status with the data: the data counts.
        if (got <= 0 || got > readChunkBytes)
            return status == kResultOk || status == kResultTrue || ! bytes.empty();

        if (bytes.size() + static_cast<std::size_t> (got) > maxStateBytes)
            return false;

        bytes.insert (bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}

/** JUCE's audio processor interface, from the component that implements it; null without one. */
Vst::IAudioProcessor* audioProcessorOf (Vst::IComponent& component)
{
    void* processor = nullptr;

    if (component.queryInterface (Vst::IAudioProcessor_iid, &processor) != kResultOk)
        return nullptr;

    return static_cast<Vst::IAudioProcessor*> (processor);
}

/** JUCE's audio component with setState guarded and long blocks split. */
class GuardedComponent final : public Counted<Vst::IComponent>, public Vst::IAudioProcessor
{
public:
    explicit GuardedComponent (Vst::IComponent* component) : inner (component), processor (audioProcessorOf (*component)) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameId (queried, FUnknown_iid) || sameId (queried, IPluginBase_iid) || sameId (queried, Vst::IComponent_iid))
        {
            addRef();
            *obj = static_cast<Vst::IComponent*> (this);
            return kResultOk;
        }

        if (processor != nullptr && sameId (queried, Vst::IAudioProcessor_iid))
        {
            addRef();
            *obj = static_cast<Vst::IAudioProcessor*> (this);
            return kResultOk;
        }

        return inner->queryInterface (queried, obj);
    }

    uint32 PLUGIN_API addRef() override { return Counted<Vst::IComponent>::addRef(); }
    uint32 PLUGIN_API release() override { return Counted<Vst::IComponent>::release(); }

    tresult PLUGIN_API initialize (FUnknown* context) override { return inner->initialize (context); }
    tresult PLUGIN_API terminate() override { return inner->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override { return inner->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return inner->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override { return inner->getBusCount (type, dir); }

    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
    {
        return inner->getBusInfo (type, dir, index, bus);
    }

    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& in, Vst::RoutingInfo& out) override { return inner->getRoutingInfo (in, out); }

    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
    {
        return inner->activateBus (type, dir, index, state);
    }

    tresult PLUGIN_API setActive (TBool state) override
    {
        const auto result = inner->setActive (state);
        active = state != 0 && result == kResultOk;
        return result;
    }

    tresult PLUGIN_API getState (IBStream* state) override { return inner->getState (state); }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        std::vector<unsigned char> bytes;

        if (! readWhole (*state, bytes))
            return kResultFalse;

        bytes.resize (corvel::trustedChunkSize (bytes.data(), bytes.size()));
        auto* repaired = new MemoryStream (std::move (bytes));
        const auto result = inner->setState (repaired);
        repaired->release();
        return result;
    }

    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* ins, int32 numIns, Vst::SpeakerArrangement* outs, int32 numOuts) override
    {
        return processor->setBusArrangements (ins, numIns, outs, numOuts);
    }

    tresult PLUGIN_API getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr) override
    {
        return processor->getBusArrangement (dir, index, arr);
    }

    tresult PLUGIN_API canProcessSampleSize (int32 size) override { return processor->canProcessSampleSize (size); }
    uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }

    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
    {
        const auto result = processor->setupProcessing (setup);

        if (result != kResultOk)
            return result;

        splitter.setMaximumBlock (setup.maxSamplesPerBlock);

        // JUCE's wrapper prepares the plug-in only when it is activated, but hosts read the
        // latency between setupProcessing and setActive: a brief activation settles it.
        if (! active)
        {
            inner->setActive (true);
            inner->setActive (false);
        }

        return result;
    }

    tresult PLUGIN_API setProcessing (TBool state) override { return processor->setProcessing (state); }
    tresult PLUGIN_API process (Vst::ProcessData& data) override { return splitter.process (*processor, data); }
    uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

private:
    ~GuardedComponent() override
    {
        if (processor != nullptr)
            processor->release();

        inner->release();
    }

    Vst::IComponent* const inner;
    Vst::IAudioProcessor* const processor;
    corvel::ProcessSplitter splitter;
    bool active = false;
};

class GuardedFactory;
GuardedFactory* guardedFactory = nullptr; // one per module while a host holds it, as JUCE's

/** JUCE's factory, creating guarded audio components. */
class GuardedFactory final : public Counted<IPluginFactory3>
{
public:
    explicit GuardedFactory (IPluginFactory3* factory) : inner (factory) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameId (queried, FUnknown_iid) || sameId (queried, IPluginFactory_iid) || sameId (queried, IPluginFactory2_iid)
            || sameId (queried, IPluginFactory3_iid))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*> (this);
            return kResultOk;
        }

        return *obj = nullptr, kNoInterface;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return inner->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override { return inner->getClassInfo (index, info); }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override { return inner->getClassInfo2 (index, info); }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override { return inner->getClassInfoUnicode (index, info); }
    tresult PLUGIN_API setHostContext (FUnknown* context) override { return inner->setHostContext (context); }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString wanted, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;

        // The audio component is created as one, whatever the host asks for first, so that the
        // host's component pointer is the guarded one.
        void* component = nullptr;

        if (inner->createInstance (cid, Vst::IComponent_iid, &component) == kResultOk && component != nullptr)
            return handOut (static_cast<Vst::IComponent*> (new GuardedComponent (static_cast<Vst::IComponent*> (component))), wanted, obj);

        // The edit controller likewise, so that the host's views are guarded ones.
        void* controller = nullptr;

        if (inner->createInstance (cid, Vst::IEditController_iid, &controller) == kResultOk && controller != nullptr)
            return handOut (new corvel::GuardedController (static_cast<Vst::IEditController*> (controller)), wanted, obj);

        return inner->createInstance (cid, wanted, obj);
    }

private:
    /** The interface the host asked for, from a guard made with one reference. */
    static tresult handOut (FUnknown* guarded, FIDString wanted, void** obj)
    {
        const auto result = guarded->queryInterface (wanted, obj);
        guarded->release();
        return result;
    }

    ~GuardedFactory() override
    {
        if (guardedFactory == this)
            guardedFactory = nullptr;

        inner->release();
    }

    IPluginFactory3* const inner;
};
} // namespace

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // Each call hands out a reference, as JUCE's own entry point does.
    if (guardedFactory != nullptr)
    {
        guardedFactory->addRef();
        return guardedFactory;
    }

    auto* juceFactory = corvel_juce_GetPluginFactory();
    void* factory3 = nullptr;

    if (juceFactory == nullptr || juceFactory->queryInterface (IPluginFactory3_iid, &factory3) != kResultOk || factory3 == nullptr)
        return juceFactory;

    juceFactory->release(); // the query holds the reference now
    guardedFactory = new GuardedFactory (static_cast<IPluginFactory3*> (factory3));
    return guardedFactory;
}
