#pragma once

#include "tarrow/processor/TarrowProcessor.h"
#include "vise/dsp/CompressorEngine.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/MeterFeed.h"

#include <array>
#include <limits>

namespace vise
{
class ViseProcessor : public tarrow::TarrowProcessor
{
public:
    ViseProcessor();
    ~ViseProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    juce::AudioProcessorEditor* createEditor() override;

    /** The history records for the editor (read on the message thread). */
    MeterFeed& getMeterFeed() noexcept { return meterFeed; }
    /** The engine currently producing the output (for tests and diagnostics). */
    const CompressorEngine& getActiveEngine() const noexcept { return engines[(size_t) activeEngine]; }
    bool isStyleFading() const noexcept { return styleFadeRemaining > 0; }
    /** The parameters as the engine sees them, by atomic loads; safe on any thread. */
    EngineSettings readSettings() const;

protected:
    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    void idleMeters (juce::AudioBuffer<float>&) override {}
    int expectedLatency() override;

private:
    juce::AudioParameterFloat* threshold = nullptr;
    juce::AudioParameterFloat* ratio = nullptr;
    juce::AudioParameterFloat* knee = nullptr;
    juce::AudioParameterFloat* attack = nullptr;
    juce::AudioParameterFloat* release = nullptr;
    juce::AudioParameterBool* autoRelease = nullptr;
    juce::AudioParameterFloat* lookahead = nullptr;
    juce::AudioParameterFloat* range = nullptr;
    juce::AudioParameterFloat* scHighPass = nullptr;
    juce::AudioParameterFloat* link = nullptr;
    juce::AudioParameterChoice* style = nullptr;
    juce::AudioParameterFloat* makeup = nullptr;
    juce::AudioParameterBool* autoMakeup = nullptr;
    juce::AudioParameterFloat* mix = nullptr;
    juce::AudioParameterBool* externalSc = nullptr;
    juce::AudioParameterFloat* color = nullptr;

    /** Every parameter's value but the auto-release flag. */
    EngineSettings readValues() const noexcept;
    /** readSettings on the audio thread, keeping the auto-release flag of the last release value. */
    EngineSettings readBlockSettings() noexcept;
    struct
    {
        float release = std::numeric_limits<float>::quiet_NaN();
        bool autoRelease = false;
    } autoReleaseFor;

    /** A style change crossfades the two engines over this long. */
    static constexpr double styleFadeSeconds = 0.02;

    std::array<CompressorEngine, 2> engines;
    int activeEngine = 0;
    int styleFadeRemaining = 0, styleFadeLength = 1;
    int currentStyle = 0, previousStyle = 0;
    int preparedBlockSize = 0;
    juce::AudioBuffer<float> copyBuffer;
    int reportedLatency = 0;
    double sampleRate = -1.0;
    // Fixed by prepareDsp; expectedLatency reads these from the message thread, never the engines,
    // whose state the audio thread copies during a style fade.
    int colourLatency = 0, delayLength = 1;
    MeterFeed meterFeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViseProcessor)
};
} // namespace vise
