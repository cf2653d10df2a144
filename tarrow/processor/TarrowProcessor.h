#pragma once

#include "tarrow/presets/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tarrow
{
/** The framework's processor base: identity answers, buses, the parameter tree with the
    framework's `bypass` appended, undo history, and the frame around the product's DSP.

    Products fill in the hooks (`prepareDsp`, `processDsp`, ...) and `createEditor`, report their
    latency with `setDspLatency` and read `snapDsp` inside `processDsp`.

    Thread safety: construction, destruction and the program calls run on the message thread;
    the audio callbacks on the host's audio thread; `reset` from any thread (it only sets a flag).
*/
class TarrowProcessor : public juce::AudioProcessor,
                        private juce::AudioProcessorListener
{
public:
    struct Options
    {
        bool sidechainBus = false;
        bool monoToStereo = false;
    };

    TarrowProcessor (juce::AudioProcessorValueTreeState::ParameterLayout productLayout,
                     const juce::String& productShortName,
                     FactoryPresetList factoryPresets,
                     Options options);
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

    const juce::String& getProductShortName() const noexcept { return productName; }
    const FactoryPresetList& getFactoryPresets() const noexcept { return factoryPresetList; }

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    juce::AudioParameterBool* bypassParam = nullptr;

protected:
    //==============================================================================
    virtual void prepareDsp (double sampleRate, int maximumBlockSize) = 0;
    /** Runs the effect in place on `main`; `sidechain` is null when no sidechain bus is active. */
    virtual void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
    virtual void resetDsp() {}
    virtual bool provideDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples);
    virtual void idleMeters (juce::AudioBuffer<float>& main);
    virtual void migrateState (juce::ValueTree& state, int fromVersion);
    /** The latency the current settings will give, or -1 when there is no estimate. */
    virtual int expectedLatency() { return -1; }

    /** Set for the `processDsp` call that follows a prepare, reset, pause or bypassed stretch. */
    bool snapDsp = true;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout
        withBypass (juce::AudioProcessorValueTreeState::ParameterLayout layout);
    static BusesProperties makeBuses (Options options);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    const bool monoToStereo;
    const juce::String productName;
    FactoryPresetList factoryPresetList;

    double sampleRate = 44100.0;
    int latencySamples = 0;
    std::atomic<bool> prepared { false }, preparing { false }, resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarrowProcessor)
};
} // namespace tarrow
