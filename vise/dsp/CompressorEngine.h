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
};
} // namespace vise
