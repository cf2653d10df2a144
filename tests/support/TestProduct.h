#pragma once

#include "tarrow/processor/TarrowProcessor.h"

#include <vector>

namespace testing_support
{
/** A minimal product for frame tests: its effect is its input delayed by `latency` samples and
    scaled by `gain`; the clock and the play head are the test's to move. */
class TestProduct : public tarrow::TarrowProcessor
{
public:
    explicit TestProduct (Options options = { true, false }, int initialLatency = 0, float initialGain = 1.0f, std::shared_ptr<const tarrow::ProductRules> productRules = nullptr);

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    /** Prepares stereo at the given rate and block size. */
    void prepare (double rate, int blockSize);

    /** Processes one block of a stereo buffer. */
    void process (juce::AudioBuffer<float>& block);

    void setBypass (bool on);

    /** Changes the latency; the product reports it at its next processDsp (or while bypassed,
        only the expected latency follows). */
    void setLatency (int samples) { latency = samples; }

    int latency = 0;
    float gain = 1.0f;
    int processCalls = 0, resetCalls = 0, snapsSeen = 0;
    juce::uint32 now = 5000;
    juce::int64 position = -1; // host time in samples, -1 = none

protected:
    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    int expectedLatency() override { return prepared ? latency : -1; }
    juce::uint32 millisecondClock() const override { return now; }

private:
    struct PlayHead : juce::AudioPlayHead
    {
        explicit PlayHead (TestProduct& p) : owner (p) {}
        juce::Optional<PositionInfo> getPosition() const override;
        TestProduct& owner;
    };

    PlayHead playHead { *this };
    std::vector<std::vector<float>> ring;
    int writePos = 0;
    bool prepared = false;
};

/** Fills every channel of a buffer from a function of the absolute sample index. */
void fill (juce::AudioBuffer<float>& buffer, juce::int64 start, const std::function<float (juce::int64)>& f);
} // namespace testing_support
