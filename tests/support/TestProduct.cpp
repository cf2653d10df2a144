/*
 * Gives the tests a stereo processor whose output can be worked out exactly: each input sample
 * comes back a set number of samples later, scaled by a gain. prepareDsp builds the delay ring and
 * has to run before processDsp, which reads the ring's size. The test moves latency, gain and host
 * position through plain fields, and the processing code picks them up at its next call.
 */
#include "support/TestProduct.h"

namespace testing_support
{
namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return layout;
    }
} // namespace

TestProduct::TestProduct (Options options, int initialLatency, float initialGain, std::shared_ptr<const tarrow::ProductRules> productRules)
    : TarrowProcessor (makeLayout(), "Test", {}, options, std::move (productRules)),
      latency (initialLatency),
      gain (initialGain)
{
    setPlayHead (&playHead);
}

void TestProduct::prepare (double rate, int samplesPerBlock)
{
    setRateAndBufferSizeDetails (rate, samplesPerBlock);
    prepareToPlay (rate, samplesPerBlock);
}

void TestProduct::process (juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    processBlock (block, midi);
}

void TestProduct::setBypass (bool on)
{
    bypassParam->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void TestProduct::prepareDsp (double, int)
{
    // Both channels get their own 65536-sample line; the power-of-two length is what lets
    // processDsp wrap with a mask.
    ring.assign (2, std::vector<float> (1 << 16, 0.0f));
    writePos = 0;
    prepared = true;
    setDspLatency (latency);
}

void TestProduct::processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    ++processCalls;

    if (snapDsp)
        ++snapsSeen;

    // A latency changed since the last block is reported here, before the delayed samples are
    // written.
    if (getDspLatency() != latency)
        setDspLatency (latency);

    // With 65536 samples the mask is 65535, and it also wraps negative positions: writePos 10 with
    // latency 64 gives -54, which becomes 65482. A latency has to stay below 65536.
    const auto mask = static_cast<int> (ring[0].size()) - 1;

    for (int i = 0; i < main.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < juce::jmin (2, main.getNumChannels()); ++ch)
        {
            auto& r = ring[static_cast<size_t> (ch)];
            // Writing before reading makes latency 0 return the current sample.
            r[static_cast<size_t> (writePos)] = main.getSample (ch, i);
            main.setSample (ch, i, gain * r[static_cast<size_t> ((writePos - latency) & mask)]);
        }
        writePos = (writePos + 1) & mask;
    }
}

void TestProduct::resetDsp()
{
    ++resetCalls;
    // writePos can stay where it is, because a silent ring reads the same from every position.
    for (auto& r : ring)
        std::fill (r.begin(), r.end(), 0.0f);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestProduct::PlayHead::getPosition() const
{
    // A negative position stands for a host that reports no position at all.
    if (owner.position < 0)
        return {};

    PositionInfo info;
    info.setTimeInSamples (owner.position);
    info.setIsPlaying (true);
    return info;
}

void fill (juce::AudioBuffer<float>& buffer, juce::int64 start, const std::function<float (juce::int64)>& f)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto v = f (start + i);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, v);
    }
}
} // namespace testing_support
