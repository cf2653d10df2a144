#pragma once

#include "tarrow/presets/ABCompare.h"
#include "tarrow/presets/FactoryPreset.h"
#include "tarrow/presets/PresetManager.h"
#include "tarrow/presets/ProductRules.h"
#include "tarrow/processor/CoarseClock.h"
#include "tarrow/processor/CrossfadeDelay.h"
#include "tarrow/processor/LevelMeterSource.h"
#include "tarrow/processor/LoudnessMatch.h"
#include "tarrow/processor/StateMirror.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tarrow
{
/** The framework's processor base: identity answers, buses, the parameter tree with the
    framework's `bypass` appended, undo history, and the processing frame around the product's
    DSP: a latency-aligned dry path, a click-free bypass, Delta, loudness Match, restart splicing
    and the output meter feed.

    Products fill in the hooks (`prepareDsp`, `processDsp`, ...) and `createEditor`, report their
    latency with `setDspLatency` and read `snapDsp` inside `processDsp`. What their settings must
    obey beyond each parameter's range they hand over as one `ProductRules`.

    Thread safety: construction, destruction, the program calls and `toggleEqualLoudnessBypass` run
    on the message thread; the audio callbacks on the host's audio thread; `reset` from any thread
    (it only sets a flag). `deltaOn`, `matchOn`, `getMatchGainDb` and `outputMeter` are safe to use
    from the editor while audio runs.
*/
class TarrowProcessor : public juce::AudioProcessor,
                        public UndoGrouping,
                        private juce::AudioProcessorListener,
                        private juce::Timer
{
public:
    struct Options
    {
        bool sidechainBus = false;
        bool monoToStereo = false;
    };

    /** `rules`: the product's rules for saved state, snapshots and presets; none when null. */
    TarrowProcessor (juce::AudioProcessorValueTreeState::ParameterLayout productLayout,
                     const juce::String& productShortName,
                     FactoryPresetList factoryPresets,
                     Options options,
                     std::shared_ptr<const ProductRules> rules = nullptr);
    ~TarrowProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The product reports its actual latency in samples (from `prepareDsp` or `processDsp`). */
    void setDspLatency (int samples);

    /** The Bypass chip's Alt-click: bypass with Match on, and back. Returns whether it is now on. */
    bool toggleEqualLoudnessBypass();

    /** Turns Match on or off from the editor; ends the Alt-click bypass mode. */
    void setMatchOn (bool on);

    bool isEqualLoudnessBypassOn() const noexcept { return equalLoudnessBypass; }
    float getMatchGainDb() const noexcept { return match.getMatchGainDb(); }
    int getDspLatency() const noexcept { return latencySamples; }

    const juce::String& getProductShortName() const noexcept { return productName; }
    const FactoryPresetList& getFactoryPresets() const noexcept { return presetManager.getFactoryPresets(); }

    //==============================================================================
    // Saved state (TarrowProcessorState.cpp).
    /** A "SNAPSHOT" tree of the current values (no `bypass`), normalised by the product's rules. */
    juce::ValueTree captureSnapshot();
    /** Sets the parameters a snapshot names, each inside a change gesture (never `bypass`); then
        the product's rules adjust them. */
    void applySnapshot (const juce::ValueTree& snapshot);
    /** Every parameter except `bypass` back to its default, each inside a change gesture. */
    void resetParametersToDefaults();
    float getUiScale() const;
    void setUiScale (float scale);
    /** Until the matching end, recorded changes join one undo step of that name (see UndoGroup). */
    void beginUndoGroup (const juce::String& name) override;
    void endUndoGroup() override;

private:
    // Before the members that apply them.
    const std::shared_ptr<const ProductRules> rules;

public:
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    juce::AudioParameterBool* bypassParam = nullptr;
    PresetManager presetManager;
    ABCompare abCompare;

    std::atomic<bool> deltaOn { false };
    std::atomic<bool> matchOn { false };
    basalt::LevelMeterSource outputMeter;

protected:
    //==============================================================================
    virtual void prepareDsp (double sampleRate, int maximumBlockSize) = 0;
    /** Runs the effect in place on `main`; `sidechain` is null when no sidechain bus is active. */
    virtual void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
    virtual void resetDsp() {}
    /** A product may hand the frame its own dry signal; the frame blends to it over 256 samples. */
    virtual bool provideDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples);
    /** Called while fully bypassed, once the dry signal has replaced the product's output. */
    virtual void idleMeters (juce::AudioBuffer<float>& main);
    virtual void migrateState (juce::ValueTree& state, int fromVersion);
    /** The latency the current settings will give, or -1 when there is no estimate. */
    virtual int expectedLatency() { return -1; }

    /** How often the message thread hands a latency change from the audio thread to the host
        (host changes of a setting on its audio thread, a product's own latency), which must reach
        it within 100 ms. Changes made on the message thread reach the host at once. */
    static constexpr int latencyPollMs = 50;

    /** A monotonic millisecond clock with 32-bit wrap-around; tests replace it to simulate pauses. */
    virtual juce::uint32 millisecondClock() const { return coarseMilliseconds(); }

    /** Set for the `processDsp` call that follows a prepare, reset or pause. */
    bool snapDsp = true;
    /** Set while `processDsp` runs fully bypassed: its output is discarded, so it should keep
        its state but not meter. */
    bool dspUnheard = false;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout
        withBypass (juce::AudioProcessorValueTreeState::ParameterLayout layout);
    static BusesProperties makeBuses (Options options);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void recordParameterChange (int index, float value);
    void timerCallback() override;
    void reportLatencyToHost();

    bool isBypassOn() const noexcept { return bypassParam->get(); }
    int clampedDryDelay (int samples) const noexcept;
    void restartState() noexcept;
    void processWet (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int channels, int numSamples, bool snappedAtStart);
    void guardLatencyChange (int latencyBefore, int latencyAfter, bool holdForLatency) noexcept;
    void blendProductDry (int channels, int numSamples);
    void crossfadeDryWet (juce::AudioBuffer<float>& main, int channels, int numSamples) noexcept;
    void watchLatency (int numSamples) noexcept;
    void takeResetRequest() noexcept;
    juce::int64 hostPosition() const;
    juce::AudioBuffer<float>* findSidechain (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& view);
    void spreadMonoInput (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*& sidechain, juce::AudioBuffer<float>& sidechainView);
    void delayDry (const juce::AudioBuffer<float>& main, int channels) noexcept;
    void updateWetGainTarget() noexcept;
    void subtractDelta (juce::AudioBuffer<float>& main, int channels) noexcept;
    void rememberBlockEnd (const juce::AudioBuffer<float>& main, int spliceChannels) noexcept;
    void processBypassed (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int channels, int numSamples);
    void detectPause (juce::int64 position);
    void startProduct (bool snapped, int mute) noexcept;
    void countSinceStart (int numSamples) noexcept;
    void fadeInAfterRestart (juce::AudioBuffer<float>& main, int channels, int numSamples) noexcept;
    void spliceRestart (juce::AudioBuffer<float>& main, int channels, int numSamples) noexcept;
    static void sanitise (juce::AudioBuffer<float>& audio) noexcept;
    void setBypassWithGesture (bool on);

    juce::ValueTree stateForSaving();

    const bool monoToStereo;
    const juce::String productName;
    StateMirror stateMirror { apvts.state }; // what a host saving from another thread reads
    juce::Array<int> gestureParams;
    int undoGroupDepth = 0;

    //==============================================================================
    // The processing frame's storage; sized in prepareToPlay.
    static constexpr int dryDelayLength = 131072;
    static constexpr int maxDryDelay = 65536;
    static constexpr int latencyWatchLength = 65536;
    static constexpr int counterLimit = 1 << 30;
    static constexpr juce::uint32 pauseMs = 250;
    // A restart within this long after the last block splices onto its output.
    static constexpr juce::uint32 restartSpliceMs = 100;

    struct PreparedShape
    {
        double rate = 0.0;
        int maxBlock = -1, channels = -1;
        bool operator== (const PreparedShape& o) const noexcept { return rate == o.rate && maxBlock == o.maxBlock && channels == o.channels; }
    };

    juce::AudioBuffer<float> dryBuffer, productDry, sidechainCopy;
    CrossfadeDelay dryDelay;
    int tenMs = 441;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetGain { 1.0f }, deltaGain { 0.0f };
    LoudnessMatch match;
    bool equalLoudnessBypass = false, savedMatch = false;
    int latencySamples = 0;
    std::atomic<bool> resetRequested { false };
    bool snapWetGain = true;
    int muteRemaining = 0;
    bool latencyWatch = false;
    int samplesSinceRestart = 0;
    int fadeRemaining = 0, fadeLength = 0;
    float fadeStartGain = 0.0f;
    int muteAfterFade = 0;
    int samplesSinceStart = 0, dryBlendStart = 0;
    double sampleRate = 44100.0;
    int declickLength = 309, declickPos = 309;
    bool declickPending = false;
    // After a reset mid-stream the cleared delays give silence for the latency; what returns
    // then fades in instead of stepping in.
    int fadeInHold = 0, fadeInPos = 309;
    float lastOut[2] {}, declickOffset[2] {};
    juce::uint32 lastBlockTime = 0;
    juce::int64 expectedPosition = -1;
    std::atomic<bool> prepared { false }, preparing { false };
    PreparedShape preparedShape;
    // The audio thread never calls into the host: it leaves its latency here for the timer.
    std::atomic<int> publishedLatency { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarrowProcessor)
};
} // namespace tarrow
