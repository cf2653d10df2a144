/*
 * Plays the host against corvel::ProcessSplitter and checks what a plug-in behind it receives. A
 * Block supplies buses, parameter queues and transport, the splitter passes them on to
 * RecordingProcessor::process, and that stores one Piece per call for the tests to compare with
 * the Block. No audio is rendered: the buffers stay at zero, and only their addresses, lengths and
 * offsets matter. setMaximumBlock comes before process, since it decides where the block is cut.
 */
#include "formats/vst3/ProcessSplitter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Interfaces are never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace
{
using namespace Steinberg;

struct Point
{
    // Counted in samples from the start of the block or piece it is handed over with; the host's
    // side may hold values outside the block, such as -3.
    int32 offset;
    Vst::ParamValue value;
};

/** A host's queue of points for one parameter. */
class HostQueue final : public Vst::IParamValueQueue
{
public:
    HostQueue (Vst::ParamID idIn, std::vector<Point> pointsIn) : id (idIn), points (std::move (pointsIn)) {}
    // The comma operator clears *obj first and then yields kNoInterface, so the caller is not left
    // with a stale pointer.
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    // The count is a constant because the vector in HostChanges owns the queue; releasing it must
    // not delete anything.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        // An index out of range leaves offset and value untouched.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = points[static_cast<size_t> (index)].offset;
        value = points[static_cast<size_t> (index)].value;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id;
    std::vector<Point> points;
};

class HostChanges final : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }
    // The index is not checked, so callers must stay below getParameterCount(). The pointer leads
    // into the vector, so all queues have to be added before processing starts.
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return &queues[static_cast<size_t> (index)]; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    std::vector<HostQueue> queues;
};

/** What the plug-in saw of one piece. */
struct Piece
{
    int32 samples = 0;
    const float* input = nullptr;
    const float* sidechain = nullptr;
    float* output = nullptr;
    // Flattened in queue order, then point order within a queue; the expected lists rely on that
    // order.
    std::vector<std::pair<Vst::ParamID, Point>> changes;
    int64 projectTime = 0;
    double quarterNotes = 0.0;
    bool reportsChanges = false;
};

/** Records every piece and marks its output silent or not as asked. */
class RecordingProcessor final : public Vst::IAudioProcessor
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement*, int32, Vst::SpeakerArrangement*, int32) override { return kResultOk; }
    tresult PLUGIN_API getBusArrangement (Vst::BusDirection, int32, Vst::SpeakerArrangement&) override { return kResultOk; }
    tresult PLUGIN_API canProcessSampleSize (int32) override { return kResultOk; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup&) override { return kResultOk; }
    tresult PLUGIN_API setProcessing (TBool) override { return kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        Piece piece;
        piece.samples = data.numSamples;
        // The second channel is kept for input and output, so advancing only the first channel's
        // pointer would fail the test. Both input buses must be present, as they are read without
        // a check.
        piece.input = data.inputs[0].channelBuffers32[1];
        piece.sidechain = data.inputs[1].channelBuffers32[0];
        piece.output = data.outputs[0].channelBuffers32[1];
        piece.reportsChanges = data.outputParameterChanges != nullptr;

        // A null list is accepted and leaves the piece without changes.
        if (auto* changes = data.inputParameterChanges)
            for (int32 q = 0; q < changes->getParameterCount(); ++q)
                for (int32 p = 0; p < changes->getParameterData (q)->getPointCount(); ++p)
                {
                    Point point {};
                    EXPECT_EQ (changes->getParameterData (q)->getPoint (p, point.offset, point.value), kResultTrue);
                    piece.changes.push_back ({ changes->getParameterData (q)->getParameterId(), point });
                }

        if (data.processContext != nullptr)
        {
            piece.projectTime = data.processContext->projectTimeSamples;
            piece.quarterNotes = data.processContext->projectTimeMusic;
        }

        // Before the push_back below, pieces.size() is this piece's own index. The value 3 sets
        // the bits of both stereo channels; with silentUpTo at 1, three pieces give 3, 0 and 3.
        data.outputs[0].silenceFlags = pieces.size() == silentUpTo ? 0 : 3;
        pieces.push_back (piece);
        return kResultOk;
    }

    std::vector<Piece> pieces;
    // Index of the one piece marked as not silent; those before and after it are marked silent.
    size_t silentUpTo = 0;
};

#pragma GCC diagnostic pop

// Owns everything a process call refers to. The buses and data hold pointers to this object's own
// members, so it must be used where it was constructed: a copy would still point at the original.
struct Block
{
    static constexpr int32 length = 1300;
    std::vector<float> in[2], side, out[2];
    float* inPointers[2];
    float* sidePointers[1];
    float* outPointers[2];
    Vst::AudioBusBuffers inputs[2], outputs[1];
    HostChanges changes, reported;
    Vst::ProcessContext context {};
    Vst::ProcessData data;

    Block()
    {
        for (int c = 0; c < 2; ++c)
        {
            // Sized before data() is taken, and not resized later, or the stored pointers would
            // dangle.
            in[c].resize (length);
            out[c].resize (length);
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
        side.resize (length);
        sidePointers[0] = side.data();
        inputs[0].numChannels = 2;
        inputs[0].channelBuffers32 = inPointers;
        inputs[1].numChannels = 1;
        inputs[1].channelBuffers32 = sidePointers;
        outputs[0].numChannels = 2;
        outputs[0].channelBuffers32 = outPointers;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;
        context.projectTimeSamples = 9600;
        // Not what the sample position would give: 9600 samples are 0.2 s, or 0.4 quarter notes at
        // 120 bpm. Deriving the musical time from projectTimeSamples would therefore fail the
        // test.
        context.projectTimeMusic = 0.5;
        context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
        data.numSamples = length;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inputs;
        data.outputs = outputs;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &reported;
        data.processContext = &context;
    }
};

// A block of 1300 samples prepared for 512: pieces of 512, 512 and 276, each seeing the host's
// channels from its first sample on, the changes that fall into it at offsets of its own (those
// outside the block at its ends) and the time of its first sample.
TEST (ProcessSplitter, HandsALongBlockOnInPiecesOfThePreparedSize)
{
    Block block;
    // The points sit on both sides of each edge: 511 is the last sample of the first piece, 512
    // the first of the second, and 1299 the last of the block.
    block.changes.queues.push_back ({ 7, { { -3, 0.1 }, { 0, 0.2 }, { 511, 0.3 }, { 512, 0.4 }, { 1299, 0.5 }, { 5000, 0.6 } } });
    block.changes.queues.push_back ({ 9, { { 700, 0.9 } } });

    corvel::ProcessSplitter splitter;
    splitter.setMaximumBlock (512);
    RecordingProcessor plugin;
    plugin.silentUpTo = 1; // only the second piece is not silent
    ASSERT_EQ (splitter.process (plugin, block.data), kResultOk);

    // Fatal, because the checks below index three pieces.
    ASSERT_EQ (plugin.pieces.size(), 3u);
    const int32 starts[] = { 0, 512, 1024 }, lengths[] = { 512, 512, 276 };

    for (size_t p = 0; p < 3; ++p)
    {
        const auto& piece = plugin.pieces[p];
        EXPECT_EQ (piece.samples, lengths[p]);
        // Comparing addresses shows that the pieces use the host's buffers in place instead of
        // copies.
        EXPECT_EQ (piece.input, block.in[1].data() + starts[p]);
        EXPECT_EQ (piece.sidechain, block.side.data() + starts[p]);
        EXPECT_EQ (piece.output, block.out[1].data() + starts[p]);
        EXPECT_EQ (piece.projectTime, 9600 + starts[p]);
        // 120 bpm is 2 quarter notes a second, so the second piece starts at 0.5 + 512 / 48000 *
        // 2, about 0.5213.
        EXPECT_DOUBLE_EQ (piece.quarterNotes, 0.5 + starts[p] / 48000.0 * 2.0);
        EXPECT_EQ (piece.reportsChanges, p == 2) << "changes are reported once, at the block's own offsets";
    }

    using Change = std::pair<Vst::ParamID, Point>;
    // Values are compared exactly, since a split may move a point's offset but not alter its
    // value.
    const auto same = [] (const std::vector<Change>& seen, const std::vector<Change>& expected)
    {
        if (seen.size() != expected.size())
            return false;
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].first != expected[i].first || seen[i].second.offset != expected[i].second.offset || seen[i].second.value != expected[i].second.value)
                return false;
        return true;
    };
    EXPECT_TRUE (same (plugin.pieces[0].changes, { { 7, { 0, 0.1 } }, { 7, { 0, 0.2 } }, { 7, { 511, 0.3 } } }));
    // 700 - 512 = 188.
    EXPECT_TRUE (same (plugin.pieces[1].changes, { { 7, { 0, 0.4 } }, { 9, { 188, 0.9 } } }));
    // 1299 - 1024 = 275 is the last sample of the 276 long piece; the point at 5000 is held to it
    // as well and stays behind the earlier one.
    EXPECT_TRUE (same (plugin.pieces[2].changes, { { 7, { 275, 0.5 } }, { 7, { 275, 0.6 } } }));

    // A channel is silent in the block only where it was silent in every piece.
    EXPECT_EQ (block.outputs[0].silenceFlags, 0u);
}

// Covers the cases that need no cut: a maximum of 0, which sets no limit, one equal to the block's
// 1300 samples, and a larger one. Each round takes a fresh splitter, so no maximum carries over.
TEST (ProcessSplitter, HandsBlocksUpToThePreparedSizeOnWhole)
{
    for (const auto maximum : { 0, 1300, 4096 })
    {
        Block block;
        corvel::ProcessSplitter splitter;
        splitter.setMaximumBlock (maximum);
        RecordingProcessor plugin;
        ASSERT_EQ (splitter.process (plugin, block.data), kResultOk);
        ASSERT_EQ (plugin.pieces.size(), 1u);
        EXPECT_EQ (plugin.pieces[0].samples, Block::length);
        EXPECT_EQ (plugin.pieces[0].input, block.in[1].data());
    }
}
} // namespace
