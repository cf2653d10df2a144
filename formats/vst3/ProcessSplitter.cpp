/*
 * Cuts an over-long audio block into consecutive pieces and has the target process them in order.
 * For each piece the member views are bound afresh: channel pointers moved to the piece's start,
 * parameter queues filtered to its range, and a copy of the process context moved forward. The
 * audio itself is not copied, so the target reads and writes the host's buffers directly. The
 * views hold pointers into the host's data and are overwritten by the next piece, so they are
 * valid only during the target's call.
 */
#include "ProcessSplitter.h"

#include "MemoryStream.h"

#include <algorithm>

namespace corvel
{
using namespace Steinberg;

namespace
{
    constexpr double nanosecondsPerSecond = 1.0e9;
    constexpr double secondsPerMinute = 60.0;

    /** Offsets outside the block (a host's fault) count as its first or last sample. */
    int32 offsetInBlock (int32 offset, int32 blockLength) noexcept { return std::clamp (offset, 0, blockLength - 1); }

    // Takes no reference, since the views are members of the splitter and their addRef and release
    // count nothing.
    template <typename Interface>
    tresult answerQuery (Interface* self, const TUID queried, const TUID own, void** obj)
    {
        if (sameId (queried, FUnknown_iid) || sameId (queried, own))
            return *obj = self, kResultOk;

        return *obj = nullptr, kNoInterface;
    }
} // namespace

//==============================================================================
tresult PLUGIN_API ProcessSplitter::PieceQueue::queryInterface (const TUID queried, void** obj)
{
    return answerQuery (this, queried, Vst::IParamValueQueue_iid, obj);
}

bool ProcessSplitter::PieceQueue::inPiece (int32 offset) const noexcept
{
    // The clamp puts every point into exactly one piece: in a block of 1200 samples, an offset of
    // 1200 counts as 1199 and falls into the last piece.
    const auto at = offsetInBlock (offset, total);
    return at >= start && at < start + length;
}

int32 ProcessSplitter::PieceQueue::bind (Vst::IParamValueQueue& queue, int32 pieceStart, int32 pieceLength, int32 blockLength)
{
    // The range has to be set before the loop below, because inPiece reads it.
    inner = &queue;
    start = pieceStart;
    length = pieceLength;
    total = blockLength;
    count = 0;

    // Hosts should keep a queue's points in time order; counting each one holds even if not.
    for (int32 i = 0, n = queue.getPointCount(); i < n; ++i)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;

        if (queue.getPoint (i, offset, value) == kResultTrue && inPiece (offset))
            ++count;
    }

    return count;
}

tresult PLUGIN_API ProcessSplitter::PieceQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    for (int32 i = 0, seen = 0, n = inner->getPointCount(); i < n; ++i)
    {
        int32 offset = 0;
        Vst::ParamValue v = 0.0;

        // The order of these tests matters: seen advances only for points inside the piece, so
        // index counts those alone and agrees with the number bind returned.
        if (inner->getPoint (i, offset, v) != kResultTrue || ! inPiece (offset) || seen++ != index)
            continue;

        // With a piece starting at 512, a host offset of 600 becomes 88.
        sampleOffset = offsetInBlock (offset, total) - start;
        value = v;
        return kResultTrue;
    }

    return kResultFalse;
}

//==============================================================================
tresult PLUGIN_API ProcessSplitter::PieceChanges::queryInterface (const TUID queried, void** obj)
{
    return answerQuery (this, queried, Vst::IParameterChanges_iid, obj);
}

Vst::IParamValueQueue* PLUGIN_API ProcessSplitter::PieceChanges::getParameterData (int32 index)
{
    return index >= 0 && index < count ? &queues[static_cast<std::size_t> (index)] : nullptr;
}

void ProcessSplitter::PieceChanges::bind (Vst::IParameterChanges& hostChanges, int32 pieceStart, int32 pieceLength, int32 blockLength)
{
    count = 0;

    // The slot at count is kept only if its queue has points in this piece; otherwise the next
    // host queue binds over it. The target therefore sees no empty queues, and its indices can
    // differ from the host's.
    for (int32 i = 0, n = hostChanges.getParameterCount(); i < n && count < maxChangedParameters; ++i)
        if (auto* queue = hostChanges.getParameterData (i))
            if (queues[static_cast<std::size_t> (count)].bind (*queue, pieceStart, pieceLength, blockLength) > 0)
                ++count;
}

//==============================================================================
ProcessSplitter::ProcessSplitter() = default;

bool ProcessSplitter::bindBuses (const Vst::ProcessData& data, int32 start)
{
    if (data.numInputs > maxBuses || data.numOutputs > maxBuses)
        return false;

    // The 32 and 64-bit channel pointers share a union in AudioBusBuffers, so one path serves both
    // formats, with the offset computed in bytes.
    const auto sampleBytes = data.symbolicSampleSize == Vst::kSample64 ? sizeof (Vst::Sample64) : sizeof (Vst::Sample32);
    std::size_t used = 0;

    const auto bind = [&] (const Vst::AudioBusBuffers* host, int32 buses, std::array<Vst::AudioBusBuffers, maxBuses>& pieces)
    {
        for (int32 b = 0; b < buses; ++b)
        {
            const auto& bus = host[b];
            auto& piece = pieces[static_cast<std::size_t> (b)];
            piece = bus;

            // Such a bus keeps the plain copy of the host's entry and uses up no channel pointers.
            if (bus.channelBuffers32 == nullptr || bus.numChannels <= 0)
                continue;
            // Inputs and outputs draw on the same array, since used runs on from one direction to
            // the other: 300 input and 213 output channels make 513 and are refused.
            if (used + static_cast<std::size_t> (bus.numChannels) > channels.size())
                return false;

            piece.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (channels.data() + used);

            for (int32 c = 0; c < bus.numChannels; ++c)
            {
                auto* first = reinterpret_cast<unsigned char*> (bus.channelBuffers32[c]);
                // A null channel stays null; adding the offset to it would produce an invalid
                // pointer that looks usable.
                channels[used++] = first == nullptr ? nullptr : first + static_cast<std::size_t> (start) * sampleBytes;
            }
        }

        return true;
    };

    return (data.numInputs <= 0 || data.inputs == nullptr || bind (data.inputs, data.numInputs, inputs))
           && (data.numOutputs <= 0 || data.outputs == nullptr || bind (data.outputs, data.numOutputs, outputs));
}

void ProcessSplitter::bindContext (const Vst::ProcessContext& host, int32 start)
{
    // Starts again from the host's values for each piece, so start is added once and does not
    // accumulate.
    context = host;
    context.projectTimeSamples += start;

    if ((host.state & Vst::ProcessContext::kContTimeValid) != 0)
        context.continousTimeSamples += start;

    // Without a sample rate, samples cannot be turned into time; only the sample counters above
    // move on.
    if (host.sampleRate <= 0.0)
        return;

    // For start 512 at 48000 Hz and tempo 120 this is about 0.01067 s, which adds 10666666 ns to
    // the system time and about 0.0213 quarter notes to the musical position.
    const auto seconds = start / host.sampleRate;

    if ((host.state & Vst::ProcessContext::kSystemTimeValid) != 0)
        context.systemTime += static_cast<int64> (seconds * nanosecondsPerSecond);

    if ((host.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0 && (host.state & Vst::ProcessContext::kTempoValid) != 0)
        context.projectTimeMusic += seconds * host.tempo / secondsPerMinute;
}

tresult ProcessSplitter::process (Vst::IAudioProcessor& target, Vst::ProcessData& data)
{
    const auto maximum = maximumBlock.load();
    const auto total = data.numSamples;

    // The usual path: the host's data goes on untouched and none of the views are used.
    if (maximum <= 0 || total <= maximum)
        return target.process (data);

    // All bits set is the neutral start for the AND below: a channel stays marked silent only if
    // every piece marks it so. Flags of 3 and then 1 give 1.
    std::fill (outputSilence.begin(), outputSilence.end(), ~uint64 {});

    for (int32 start = 0; start < total; start += maximum)
    {
        // With 512 announced, a block of 1200 is cut into 512, 512 and 176.
        const auto length = std::min (maximum, total - start);
        const auto last = start + length == total;

        // The bus and channel counts are the same for each piece, so a block with too many is
        // refused at the first one, before the target has processed anything.
        if (! bindBuses (data, start))
            return kResultFalse;

        auto piece = data;
        piece.numSamples = length;
        piece.inputs = data.inputs != nullptr ? inputs.data() : nullptr;
        piece.outputs = data.outputs != nullptr ? outputs.data() : nullptr;

        if (data.inputParameterChanges != nullptr)
        {
            changes.bind (*data.inputParameterChanges, start, length, total);
            piece.inputParameterChanges = &changes;
        }

        if (data.processContext != nullptr)
        {
            bindContext (*data.processContext, start);
            piece.processContext = &context;
        }

        // The plug-in takes and makes no events; what it reports back is gathered once, so that
        // the host reads each change at the block's own offsets.
        piece.inputEvents = start == 0 ? data.inputEvents : nullptr;
        piece.outputEvents = last ? data.outputEvents : nullptr;
        piece.outputParameterChanges = last ? data.outputParameterChanges : nullptr;

        // A failure ends the block at once: later pieces are not processed, and the host's silence
        // flags are not updated.
        if (const auto result = target.process (piece); result != kResultOk)
            return result;

        for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
            outputSilence[static_cast<std::size_t> (b)] &= outputs[static_cast<std::size_t> (b)].silenceFlags;
    }

    for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
        data.outputs[b].silenceFlags = outputSilence[static_cast<std::size_t> (b)];

    return kResultOk;
}
} // namespace corvel
