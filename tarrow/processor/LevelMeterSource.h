#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tarrow::basalt
{
/** Per-channel peak, sum of squares and sample count of the output, accumulated by the audio
    thread and taken (and zeroed) by a meter.

    Thread safety: one writer (`addBlock`, audio thread) and any number of readers (`take`); every
    field is atomic, the writer only raises and adds with read-modify-write loops and the reader
    exchanges each field with zero, so nothing written is lost between readings.
*/
class LevelMeterSource
{
public:
    static constexpr int maxChannels = 2;

    struct Reading
    {
        std::array<float, maxChannels> peak {};
        std::array<float, maxChannels> sumSquares {};
        std::array<int, maxChannels> count {};
        int channels = 0;
    };

    /** Adds the first two channels of a block. Real-time safe. */
    void addBlock (const juce::AudioBuffer<float>& block);

    /** Takes what has accumulated since the last reading and zeroes it; `channels` stays. */
    Reading take();

    int getNumChannels() const noexcept { return channels.load (std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, maxChannels> peak {};
    std::array<std::atomic<float>, maxChannels> sumSquares {};
    std::array<std::atomic<int>, maxChannels> count {};
    std::atomic<int> channels { maxChannels };
};
} // namespace tarrow::basalt
