#pragma once

#include "tarrow/processor/CrossfadeDelay.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/EngineSmoother.h"
#include "vise/dsp/HarmonicStage.h"
#include "vise/dsp/SidechainFilter.h"
#include "vise/dsp/StyleTraits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vise
{
class MeterFeed;

/** One complete compressor signal path: detector, gain computer, ballistics, grit, colour,
    makeup and mix, on the first two channels of a buffer. The processor owns two and crossfades
    between them when the style changes. */
class CompressorEngine
{
public:
    /** Allocates the delay line and the oversamplers; call before processing. */
    void prepare (double newSampleRate, const EngineSettings& settings);

    /** Processes `main` in place; `sidechain` may be null. Real-time safe. */
    void process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                  const EngineSettings& settings, bool snap, MeterFeed* meter) noexcept;

    /** Clears the detector and ballistics state (keeps delay, stages and smoothers). */
    void clearState() noexcept;
    /** Returns to silence without reallocating. */
    void reset() noexcept;
    /** Takes over another engine's running state at the start of a style crossfade. */
    void copyStateFrom (const CompressorEngine& other) noexcept;

    int getLatencySamples() const noexcept { return latencySamples; }
    int getColourLatency() const noexcept { return colourStage.getLatency(); }
    int getDelayLength() const noexcept { return lookaheadDelay.getLength(); }
    float getAutoMakeupDb() const noexcept { return autoMakeupDb; }
    float getGainReduction (int channel) const noexcept { return live.gainReduction[channel & 1]; }
    float getEnvelope (int channel) const noexcept { return live.envelope[channel & 1]; }
    float getSlowEnvelope (int channel) const noexcept { return live.slowEnvelope[channel & 1]; }
    float getLongCompression() const noexcept { return live.longCompression; }

    /** Colour through the oversampler a chunk at a time (the default) or one sample at a time;
        both give the same output. */
    void setBlockColour (bool shouldUseBlocks) noexcept { blockColour = shouldUseBlocks; }

private:
    static constexpr int chunk = 64;
    struct Block;
    template <bool blockMode>
    void run (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, Block& b, MeterFeed* meter) noexcept;
    void flushColour (juce::AudioBuffer<float>& main, int n, MeterFeed* meter) noexcept;
    void finishClean (juce::AudioBuffer<float>& main, float* const* io, int n, int start, int count,
                      const float (*gains)[chunk], const float* gainDb, MeterFeed* meter) noexcept;
    void setAttackCoefficients (Block& b, float attackMs) const noexcept;

    double sampleRate = 44100.0;
    tarrow::CrossfadeDelay lookaheadDelay;
    HarmonicStage gritStage;
    bool gritActive = false;
    int latencySamples = 0;
    bool autoReleaseSeen = false;
    /** The per-sample running state; `run` works on a local copy so it stays in registers. */
    struct RunningState
    {
        SidechainFilter filter;
        float meanSquare[2] {}, envelope[2] {}, previousOutput[2] {}, slowEnvelope[2] {}, heldPeak[2] {}, gainReduction[2] {};
        int holdCount[2] {}, punchHold[2] {}, rearmCount[2] {};
        bool armed[2] { true, true };
        float longCompression = 0.0f, lastTargetGr = 0.0f;
    };
    RunningState live;
    int holdSamples = 1;
    float autoMakeupDb = 0.0f;
    EngineSmoother makeupGain { 1.0f, 1.0f, 0, 0.0f, 0, true };
    EngineSmoother mix { 1.0f, 1.0f, 0, 0.0f, 0, false };
    EngineSmoother colour { 0.0f, 0.0f, 0, 0.0f, 0, false };
    EngineSmoother attackMs { 10.0f, 10.0f, 0, 0.0f, 0, true };
    HarmonicStage colourStage;
    bool colourActive = false;

    // Colour samples waiting for the chunked oversampler, with what their metering needs.
    bool blockColour = true;
    int pendingStart = 0, pendingCount = 0;
    float pendingZ[2][chunk] {};
    float pendingDrive[chunk] {}, pendingScale[chunk] {}, pendingG[chunk] {}, pendingM[chunk] {};
    float pendingInput[chunk] {}, pendingGainDb[chunk] {};

    // The stages of `run`: detector, gain computer, ballistics and output stage. The running
    // state is passed by reference into inlined steps so that it stays in registers.
    struct Buffers;
    struct Release;
    template <int n>
    struct SpanEnvelopes;

    template <int n, bool blockMode>
    void runChannels (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, Block& b,
                      RunningState& L, MeterFeed* meter) noexcept;
    template <int n, bool blockMode>
    void runSpans (juce::AudioBuffer<float>& main, const Buffers& buf, Block& b, Release& r, RunningState& L,
                   MeterFeed* meter) noexcept;
    template <int n, bool blockMode>
    void runSamples (juce::AudioBuffer<float>& main, const Buffers& buf, Block& b, Release& r, RunningState& L,
                     MeterFeed* meter) noexcept;

    static float sampleSource (const Block& b, const Buffers& buf, const RunningState& L, int i, int j) noexcept;
    template <int n>
    static void spanSource (const Block& b, const Buffers& buf, int start, int count, float (*scSpan)[chunk],
                            const float** src) noexcept;
    template <int n, typename F>
    void detect (const Block& b, RunningState& L, F&& f) const noexcept;
    template <int n>
    void detectSpan (const Block& b, const Buffers& buf, RunningState& L, int start, int count, float (*levels)[chunk],
                     float (*scSpan)[chunk]) const noexcept;

    static float programDependence (const Block& b, float& longCompression, float lastTargetGr, Release& r) noexcept;
    static void punchEnvelope (const Block& b, float t, float& env, int& punchHold, bool& armed,
                               float releaseCoef) noexcept;
    float optoEnvelope (const Block& b, Release& r, float m, float t, float& env, float& slow,
                        int& holdCount) const noexcept;
    template <int n, bool allPaths, typename State>
    float ballistics (Block& b, State& s, Release& r, const float (*T)[chunk], float (*grs)[chunk], int k) noexcept;
    template <int n>
    void plainSpan (Block& b, Release& r, RunningState& L, const float (*T)[chunk], float (*grs)[chunk], float* gainDb,
                    int count, const float* const* nextSrc, float (*nextLevels)[chunk], int nextCount) noexcept;

    template <int n>
    void gritSample (const RunningState& L, const float* wet, float* grit) noexcept;
    template <int n, bool blockMode>
    float colourSample (juce::AudioBuffer<float>& main, bool coloured, float colourAmt, const float* wet, float* z,
                        MeterFeed* meter) noexcept;
    template <int n, bool blockMode>
    void outputSample (juce::AudioBuffer<float>& main, const Buffers& buf, RunningState& L, int i, const float* gain,
                       float sampleGainDb, MeterFeed* meter) noexcept;
};
} // namespace vise
