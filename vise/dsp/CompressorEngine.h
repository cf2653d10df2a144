#pragma once

#include "vise/dsp/Ballistics.h"
#include "vise/dsp/Detector.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/GainComputer.h"
#include "vise/dsp/OutputStage.h"
#include "vise/dsp/StyleTraits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vise
{
class MeterFeed;

/** One complete compressor signal path on the first two channels of a buffer: the detector, the
    gain computer, the ballistics and the output stage. The processor owns two and crossfades
    between them when the style changes. */
class CompressorEngine
{
public:
    /** Holds (peak detector, Opto release) and the re-arming of Punch last this long. */
    static constexpr double holdSeconds = 0.01;
    /** Auto makeup adds back what the static curve takes off a steady input at this level... */
    static constexpr float autoMakeupProbeDb = -12.0f;
    /** ...limited to this much. */
    static constexpr float maxAutoMakeupDb = 24.0f;

    /** Allocates the delay line and the oversamplers; call before processing. */
    void prepare (double newSampleRate, const EngineSettings& settings);

    /** Processes `main` in place; `sidechain` may be null. Real-time safe. */
    void process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, const EngineSettings& settings, bool snap, MeterFeed* meter) noexcept;

    /** Clears the detector and ballistics state (keeps delay, stages and smoothers). */
    void clearState() noexcept;
    /** Returns to silence without reallocating. */
    void reset() noexcept;
    /** Takes over another engine's running state at the start of a style crossfade. */
    void copyStateFrom (const CompressorEngine& other) noexcept;

    /** Whether the last block was skipped: silence in, everything settled. */
    bool isResting() const noexcept { return resting; }
    /** Lets silent blocks be skipped (the default); off, every block is processed, for comparison. */
    void setRestAllowed (bool allowed) noexcept { restAllowed = allowed; }

    int getLatencySamples() const noexcept { return output.getLatencySamples(); }
    int getColourLatency() const noexcept { return output.getColourLatency(); }
    int getDelayLength() const noexcept { return output.getDelayLength(); }
    float getAutoMakeupDb() const noexcept { return autoMakeupDb; }
    float getGainReduction (int channel) const noexcept { return live.ballistics.gainReduction[channel & 1]; }
    float getLongCompression() const noexcept { return live.ballistics.longCompression; }

private:
    static constexpr int chunk = engineChunk;

    /** The per-sample running state; `run` works on a local copy so it stays in registers. */
    struct RunningState
    {
        DetectorState detector;
        BallisticsState ballistics;
        float previousOutput[2] {};
    };

    // A state this close to rest is put at rest: the signal path's states (linear, -180 dB) and
    // the reductions (dB: a gain within 1.2e-7 of unity, where it was heading anyway).
    static constexpr float settledLevel = 1.0e-9f, settledDb = 1.0e-6f;
    /** A mean square that reads below -120 dB: no threshold reaches it. */
    static constexpr float silentMeanSquare = 0.5e-12f;

    /** What the block's settings give the detector, the gain computer and auto makeup. */
    struct BlockSetup
    {
        EngineSettings settings;
        bool haveSidechain = false;
        StyleTraits traits;
        Detector detector;
        GainComputer gain;
        float autoMakeupDb = 0.0f;
    };
    /** The block's setup, worked out again only when the settings or the sidechain change. */
    const BlockSetup& blockSetup (const EngineSettings& s, bool haveSidechain) noexcept;

    /** How many samples at the end of the block the detector and the main input are silent. */
    static int trailingSilence (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, const Detector& detector, int n) noexcept;
    /** The detector's filters, the feedback and the output stage within a hair of rest, and an
        RMS level (rms) far below any threshold. */
    bool pathSettled (int n, bool rms) const noexcept;
    /** Puts a settled signal path exactly at rest. */
    void settlePath() noexcept;
    /** A silent block with the ballistics at rest. */
    void restFully (int numSamples, MeterFeed* meter) noexcept;
    /** A silent block: only the ballistics run, releasing. */
    template <int n>
    void releaseInSilence (int numSamples, MeterFeed* meter) noexcept;

    void run (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, const Detector& detector, const GainComputer& gain, MeterFeed* meter) noexcept;
    template <int n>
    void runSpans (const BlockBuffers& buf, const Detector& detector, const GainComputer& gain, RunningState& L, MeterFeed* meter) noexcept;
    template <int n>
    void runSamples (const BlockBuffers& buf, const Detector& detector, const GainComputer& gain, RunningState& L, MeterFeed* meter) noexcept;
    template <int n>
    void plainSpan (const Detector& detector, RunningState& L, const float (*T)[chunk], float (*grs)[chunk], float* gainDb, int count, const float* const* nextSrc, float (*nextLevels)[chunk], int nextCount) noexcept;

    double sampleRate = 44100.0;
    int holdSamples = 1;
    bool autoReleaseSeen = false;
    float autoMakeupDb = 0.0f;
    int quietSamples = 0;
    bool resting = false, restAllowed = true;
    BlockSetup setup;
    bool setupValid = false;
    RunningState live;
    Ballistics ballistics;
    OutputStage output;
};
} // namespace vise
