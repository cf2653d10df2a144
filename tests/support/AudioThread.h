#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace testing_support
{
/** Runs a prepared processor's processBlock on a thread of its own, as a host's audio thread
    does, with a stereo sine, until stopped. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& processor, int blockSize)
        : thread ([this, &processor, blockSize]
                  { run (processor, blockSize); })
    {
    }

    ~AudioThread() { stop(); }

    /** Returns once `count` more blocks have been processed. */
    void waitForBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        while (blocks.load() < target && ! stopping.load())
            std::this_thread::yield();
    }

    /** Stops and joins; true when every output sample was finite. */
    bool stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        return allFinite;
    }

private:
    void run (juce::AudioProcessor& processor, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 start = 0; ! stopping; start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.01f * static_cast<float> ((start + i) % 100000) * static_cast<float> (ch + 2)));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    allFinite = allFinite && std::isfinite (buffer.getSample (ch, i));

            ++blocks;
        }
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> stopping { false };
    bool allFinite = true;
    std::thread thread;
};
} // namespace testing_support
