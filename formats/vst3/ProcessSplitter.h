#pragma once

#include "SdkInterfaces.h"

#include <array>
#include <atomic>

// Interfaces are never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace corvel
{
/** Hands a VST3 block that is longer than the size announced in setupProcessing to the plug-in
    in pieces no longer than that size. JUCE 7.0.5's wrapper copies the host's input into scratch
    buffers sized at setupProcessing and overflows them on a longer block; offline exports and
    freewheeling hosts deliver such blocks. Each piece sees the host's channels from its first
    sample on, the parameter changes that fall into it (offsets relative to the piece) and a
    process context moved on to its start. Nothing is allocated: the views are members.

    Thread safety: setMaximumBlock while not processing (as setupProcessing), process on the
    audio thread.
*/
class ProcessSplitter
{
public:
    static constexpr int maxBuses = 16;
    static constexpr int maxChannelPointers = 512;
    static constexpr int maxChangedParameters = 512;

    ProcessSplitter();

    /** The announced size; 0 or less hands every block on whole. */
    void setMaximumBlock (Steinberg::int32 samples) noexcept { maximumBlock.store (samples); }

    /** Processes `data` through `target`, in pieces where it is longer than the announced size.
        A block whose buses hold more channels than the views can carry is refused. */
    Steinberg::tresult process (Steinberg::Vst::IAudioProcessor& target, Steinberg::Vst::ProcessData& data);

private:
    /** The points of one host queue that fall into the current piece, offsets made relative. */
    class PieceQueue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return inner->getParameterId(); }
        Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override { return Steinberg::kResultFalse; }

        /** Binds the view; returns how many of the queue's points fall into the piece. */
        Steinberg::int32 bind (Steinberg::Vst::IParamValueQueue& queue, Steinberg::int32 pieceStart, Steinberg::int32 pieceLength, Steinberg::int32 blockLength);

    private:
        bool inPiece (Steinberg::int32 offset) const noexcept;

        Steinberg::Vst::IParamValueQueue* inner = nullptr;
        Steinberg::int32 start = 0, length = 0, total = 0, count = 0;
    };

    class PieceChanges final : public Steinberg::Vst::IParameterChanges
    {
    public:
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override { return nullptr; }

        void bind (Steinberg::Vst::IParameterChanges& changes, Steinberg::int32 pieceStart, Steinberg::int32 pieceLength, Steinberg::int32 blockLength);

    private:
        std::array<PieceQueue, maxChangedParameters> queues;
        Steinberg::int32 count = 0;
    };

    bool bindBuses (const Steinberg::Vst::ProcessData& data, Steinberg::int32 start);
    void bindContext (const Steinberg::Vst::ProcessContext& context, Steinberg::int32 start);

    std::atomic<Steinberg::int32> maximumBlock { 0 };
    std::array<Steinberg::Vst::AudioBusBuffers, maxBuses> inputs {}, outputs {};
    std::array<void*, maxChannelPointers> channels {};
    std::array<Steinberg::uint64, maxBuses> outputSilence {};
    Steinberg::Vst::ProcessContext context {};
    PieceChanges changes;
};
} // namespace corvel

#pragma GCC diagnostic pop
