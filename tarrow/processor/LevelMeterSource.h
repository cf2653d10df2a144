#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace tarrow::basalt
{
/** Per-channel peak, sum of squares and sample count of the output, accumulated by the audio
    thread and taken (and zeroed) by a meter.

    Thread safety: one writer (`addBlock`, audio thread) and one reader at a time (`take`, the
    message thread). The writer adds each block to one of two records and never waits; `take`
    switches the writer to the other record and reads the one it left, so every reading holds
    whole blocks and nothing written is lost between readings. Counts are 64-bit and sums double,
    so a source that is never read (editor closed) stays exact for years.
*/
class LevelMeterSource
{
public:
    static constexpr int maxChannels = 2;

    struct Reading
    {
        std::array<float, maxChannels> peak {};
        std::array<double, maxChannels> sumSquares {};
        std::array<juce::int64, maxChannels> count {};
        int channels = 0;

        /** This reading followed by a later one: the higher peak, the samples of both, the later
            one's channels. */
        Reading followedBy (const Reading& later) const noexcept
        {
            auto r = later;
            for (size_t ch = 0; ch < (size_t) maxChannels; ++ch)
            {
                r.peak[ch] = std::max (peak[ch], later.peak[ch]);
                r.sumSquares[ch] += sumSquares[ch];
                r.count[ch] += count[ch];
            }
            return r;
        }
    };

    /** Adds the first two channels of a block. Real-time safe: no allocation, no waiting. */
    void addBlock (const juce::AudioBuffer<float>& block) noexcept;

    /** Takes what has accumulated since the last reading and zeroes it; `channels` stays. May
        wait while the writer finishes adding one block. */
    Reading take() noexcept;

    int getNumChannels() const noexcept { return channels.load (std::memory_order_relaxed); }

private:
    // `state` bits: the record the writer fills, whether it is inside it, and from bit 2 up a
    // count of the writer's finished additions (so a reader knows when the record it left is free).
    static constexpr unsigned recordBit = 1, writingBit = 2, finishedStep = 4;

    std::array<Reading, 2> records {};
    std::atomic<unsigned> state { 0 };
    std::atomic<int> channels { maxChannels };
};
} // namespace tarrow::basalt
