#pragma once

#include "tarrow/processor/TarrowProcessor.h"

namespace vise
{
class ViseProcessor : public tarrow::TarrowProcessor
{
public:
    ViseProcessor();
    ~ViseProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    juce::AudioProcessorEditor* createEditor() override;

protected:
    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViseProcessor)
};
} // namespace vise
