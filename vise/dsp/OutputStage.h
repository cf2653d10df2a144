#pragma once

#include "tarrow/processor/CrossfadeDelay.h"
#include "vise/dsp/AlignmentRing.h"
#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/EngineSmoother.h"
#include "vise/dsp/FastMath.h"
#include "vise/dsp/HarmonicStage.h"
#include "vise/dsp/MeterFeed.h"
#include "vise/dsp/StyleTraits.h"

#include <limits>

namespace vise
{
/** Everything after the gain: the lookahead delay that gives the dry signal, grit, colour,
    makeup and mix with their smoothers, the alignment of the clean path with the colour
    residual, and the metering. One sample at a time (`sample`) or, without grit and colour, a
    span at a time (`cleanSpan`). Samples taken one at a time wait in a run of at most a chunk:
    `flush` adds the run's grit and colour residuals, which go through their oversamplers a run at
    a time, and meters the run. The feedback detector hears a base-rate stand-in for the grit. */
class OutputStage
{
public:
    /** The longest lookahead the delay line must hold. */
    static constexpr double maxLookaheadSeconds = 0.02;
    /** The fade of a lookahead change. */
    static constexpr double lookaheadFadeSeconds = 0.01;
    /** The makeup, mix and colour ramps. */
    static constexpr double smootherSeconds = 0.05;
    /** Oversampling of the harmonic stages at a 44.1 or 48 kHz host (HarmonicStage::select):
        4x and 8x. Each doubling of the host's rate takes one stage off, so they run at the same
        internal rate, and so shape and fold back alike, whatever the host's. */
    static constexpr int gritOversampling = 2, colourOversampling = 3;
    /** How many times the host's rate doubles a 44.1 or 48 kHz one (0 below 80 kHz). */
    static int rateDoublings (double sampleRate) noexcept;
    // Grit: a fixed pre-drive (+6 dB) and bias; its reduction and shape come from the style.
    static constexpr float gritDriveDb = 6.0f, gritBias = 0.15f;
    /** The feedback detector hears the grit this late at every rate: six samples of 44.1 kHz,
        as late as the 4x grit's oversampler gives it there, which is Vintage's sound (heard in
        time, a 3 kHz tone kept 1.3 dB less reduction). */
    static constexpr double gritHeardLateSeconds = 6.0 / 44100.0;
    // Colour: from just above 6 dB of drive at the lowest amount to 16 dB at full colour.
    static constexpr float colourDriveDb = 6.0f, colourDriveRangeDb = 10.0f, colourBias = 0.35f;
    // Grit pre-drive rises 0.5 dB per dB of reduction up to 10 dB; its level grows from 0.2 with no
    // reduction to 1 at 10 dB of reduction.
    static constexpr float gritDrivePerDb = 0.5f, gritMaxDriveDb = 10.0f;
    static constexpr float gritMinLevel = 0.2f, gritLevelPerDb = 0.08f;

    /** Allocates the delay line and the harmonic stages' oversamplers. */
    void prepare (double sampleRate, const EngineSettings& settings);
    void reset() noexcept;
    /** Takes over another output stage's delay, smoothers and clean-path ring at a style change;
        the harmonic stages start afresh. */
    void copyStateFrom (const OutputStage& other) noexcept;

    /** The block's lookahead, grit and smoother targets. */
    void setup (const EngineSettings& s, const StyleTraits& traits, float autoMakeupDb, bool snap) noexcept;

    int getLatencySamples() const noexcept { return latencySamples; }
    int getColourLatency() const noexcept { return colourStage.getLatency(); }
    int getGritOversampling() const noexcept { return gritStage.getOversamplingFactor(); }
    int getColourOversampling() const noexcept { return colourStage.getOversamplingFactor(); }
    int getDelayLength() const noexcept { return lookaheadDelay.getLength(); }
    bool hasGrit() const noexcept { return gritActive; }
    /** Grit or colour at this block: every sample takes the per-sample path. */
    bool addsHarmonics() const noexcept { return gritActive || colour.target > 0.0f || colour.isRamping(); }

    /** Silent input for settleSamples() leaves only silence in the delay line and the rings. */
    int settleSamples() const noexcept { return lookaheadDelay.getLength() + AlignmentRing::ringSize; }
    /** No ramp or delay fade runs and the running harmonic stages' states are within `limit` of
        zero: silence in gives silence out. */
    bool isSettled (float limit) const noexcept;
    /** Puts settled harmonic stages exactly at rest. */
    void settle() noexcept
    {
        gritStage.reset();
        colourStage.reset();
    }

    /** Sample i of n channels: delays the input, applies gain, adds grit and colour, mixes, aligns,
        writes the output and meters it. envelope drives the grit; previousOutput receives the
        wet signal the feedback detector hears next. */
    template <int n>
    void sample (const BlockBuffers& buf, int i, const float* gain, float sampleGainDb, const float* envelope, float* previousOutput, MeterFeed* meter) noexcept;

    /** `count` samples from `start` without grit or colour. */
    void cleanSpan (const BlockBuffers& buf, int n, int start, int count, const float (*gains)[engineChunk], const float* gainDb, float* previousOutput, MeterFeed* meter) noexcept;

    /** Adds the colour residual of the waiting samples and meters them. */
    void flush (const BlockBuffers& buf, int n, MeterFeed* meter) noexcept;

private:
    // The clean path: dry and makeup-gained wet mixed.
    static float mixClean (float dry, float wet, float makeup, float mix) noexcept { return dry + (wet * makeup - dry) * mix; }
    // What a harmonic residual adds to the output.
    static float residual (float z, float makeup, float mix) noexcept { return z * makeup * mix; }

    void shapeGrit (float grit) noexcept;
    template <int n>
    void gritSample (const float* envelope, const float* wet, float* input, float* scale, float* heard) noexcept;
    template <int n>
    float colourSample (const BlockBuffers& buf, bool coloured, float colourAmt, const float* wet, float* z, MeterFeed* meter) noexcept;
    /** Meters `count` samples from `start`, whose output is already in place. */
    static void meterSpan (const BlockBuffers& buf, int n, int start, int count, const float* const* dry, const float* gainDb, MeterFeed* meter) noexcept;

    double sampleRate = 44100.0;
    tarrow::CrossfadeDelay lookaheadDelay;
    int latencySamples = 0;
    HarmonicStage gritStage;
    bool gritActive = false;
    HarmonicStage colourStage;
    bool colourActive = false;
    // The clean path waits for the colour residual, the grit residual for the difference
    // between the two stages' latencies: everything leaves together.
    AlignmentRing cleanAlignment, gritAlignment;
    EngineSmoother makeupGain { 1.0f, 1.0f, 0, 0.0f, 0, true };
    EngineSmoother mix { 1.0f, 1.0f, 0, 0.0f, 0, false };
    EngineSmoother colour { 0.0f, 0.0f, 0, 0.0f, 0, false };
    /** The makeup's gain for the last makeup in dB (NaN matches none). */
    struct
    {
        float db = std::numeric_limits<float>::quiet_NaN(), gain = 1.0f;
    } makeupGainFor;

    // Samples waiting for their grit and colour residuals and metering. A run is coloured
    // throughout or not at all (colourActive), since starting or stopping the colour flushes it;
    // grit starts and stops between blocks, after the last run was flushed.
    static constexpr int chunk = engineChunk;
    struct PendingRun
    {
        int start = 0, count = 0;
        float dry[2][chunk] {}, gainDb[chunk] {}, makeup[chunk] {}, mix[chunk] {};
        float grit[2][chunk] {}, gritScale[2][chunk] {}; // the grit's input and output scale
        float colour[2][chunk] {}, colourDrive[chunk] {}, colourScale[chunk] {};
    };
    PendingRun run;

    /** Adds the run's residual in `shaped` (scaled by scale[j], made up and mixed) to its output,
        through `ring` where it must wait for the colour's. */
    void addResidual (const BlockBuffers& buf, int n, const float* const* shaped, const float* const* scale, AlignmentRing* ring) noexcept;
};

// The grit's input and output scale for this sample, and the stand-in for its residual that the
// feedback detector hears: the oversampled grit itself waits for the run. The drive rises with
// the reduction and is divided out again; the level grows with it.
template <int n>
VISE_FORCE_INLINE void OutputStage::gritSample (const float* envelope, const float* wet, float* input, float* scale, float* heard) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const auto g = fastmath::dbToGain (std::min (gritMaxDriveDb, envelope[j] * gritDrivePerDb));
        input[j] = wet[j] * g;
        scale[j] = std::clamp (gritMinLevel + gritLevelPerDb * envelope[j], gritMinLevel, 1.0f) / g;
    }
    // Heard a fixed time late, and scaled as the grit is.
    float late[2] = { input[0], input[1] };
    gritStage.estimate (late, n);
    for (int j = 0; j < n; ++j)
        heard[j] = scale[j] * late[j];
}

// Starts or stops the colour stage, flushing the run the change ends; returns the drive for this
// sample, whose residual waits in z for the oversampler.
template <int n>
VISE_FORCE_INLINE float OutputStage::colourSample (const BlockBuffers& buf, bool coloured, float colourAmt, const float* wet, float* z, MeterFeed* meter) noexcept
{
    if (coloured != colourActive)
    {
        flush (buf, n, meter);
        if (coloured)
            colourStage.reset();
        colourActive = coloured;
    }
    if (! coloured)
        return 0.0f;

    z[0] = wet[0];
    z[1] = wet[1];
    return fastmath::dbToGain (colourDriveRangeDb * colourAmt + colourDriveDb);
}

template <int n>
VISE_FORCE_INLINE void OutputStage::sample (const BlockBuffers& buf, int i, const float* gain, float sampleGainDb, const float* envelope, float* previousOutput, MeterFeed* meter) noexcept
{
    const auto M = mix.next();
    const auto G = makeupGain.next();
    const auto colourAmt = colour.next();

    float dry[2] = {}, wet[2] = {};
    for (int j = 0; j < n; ++j)
    {
        dry[j] = lookaheadDelay.push (j, buf.io[j][i]);
        wet[j] = dry[j] * gain[j];
    }

    float gritInput[2] = {}, gritScale[2] = {}, gritHeard[2] = {};
    if (gritActive)
        gritSample<n> (envelope, wet, gritInput, gritScale, gritHeard);

    float z[2] = {};
    const bool coloured = colourAmt > 0.0f;
    const auto drive = colourSample<n> (buf, coloured, colourAmt, wet, z, meter);

    if (run.count == 0)
        run.start = i;
    const auto k = run.count;
    for (int j = 0; j < n; ++j)
    {
        previousOutput[j] = gritActive ? wet[j] + gritHeard[j] : wet[j];
        buf.io[j][i] = cleanAlignment.push (j, mixClean (dry[j], wet[j], G, M));
        run.dry[j][k] = dry[j];
        run.colour[j][k] = z[j];
        run.grit[j][k] = gritInput[j];
        run.gritScale[j][k] = gritScale[j];
    }
    cleanAlignment.advance();
    lookaheadDelay.advance();

    run.gainDb[k] = sampleGainDb;
    run.makeup[k] = G;
    run.mix[k] = M;
    if (coloured)
    {
        run.colourDrive[k] = drive;
        run.colourScale[k] = colourAmt;
    }
    if (++run.count == chunk)
        flush (buf, n, meter);
}
} // namespace vise
