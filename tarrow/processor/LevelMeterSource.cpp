#include "tarrow/processor/LevelMeterSource.h"

#include <thread>

namespace tarrow::basalt
{
void LevelMeterSource::addBlock (const juce::AudioBuffer<float>& block) noexcept
{
    const auto n = block.getNumSamples();

    if (n <= 0)
        return;

    const auto numChannels = juce::jmin (block.getNumChannels(), maxChannels);
    Reading added;

    for (int c = 0; c < numChannels; ++c)
    {
        // Four running peaks and sums side by side: one each would make every sample wait for
        // the last one's addition.
        constexpr int lanes = 4;
        const auto* data = block.getReadPointer (c);
        float p[lanes] {};
        double sum[lanes] {};
        int i = 0;

        for (; i + lanes <= n; i += lanes)
            for (int l = 0; l < lanes; ++l)
            {
                const auto x = data[i + l];
                p[l] = juce::jmax (p[l], std::abs (x));
                sum[l] += static_cast<double> (x) * static_cast<double> (x);
            }
        for (; i < n; ++i)
        {
            p[0] = juce::jmax (p[0], std::abs (data[i]));
            sum[0] += static_cast<double> (data[i]) * static_cast<double> (data[i]);
        }

        const auto index = static_cast<size_t> (c);
        added.peak[index] = juce::jmax (juce::jmax (p[0], p[1]), juce::jmax (p[2], p[3]));
        added.sumSquares[index] = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }

    // Only the short merge runs inside the record, so a reader waits for at most that.
    const auto s = state.fetch_or (writingBit, std::memory_order_acquire);
    auto& record = records[s & recordBit];

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        record.peak[c] = juce::jmax (record.peak[c], added.peak[c]);
        record.sumSquares[c] += added.sumSquares[c];
        record.count[c] += n;
    }

    state.fetch_add (finishedStep - writingBit, std::memory_order_release);
    channels.store (numChannels, std::memory_order_release);
}

LevelMeterSource::Reading LevelMeterSource::take() noexcept
{
    const auto s = state.fetch_xor (recordBit, std::memory_order_acq_rel);

    // The writer was adding to the record we left: wait until that addition has finished.
    if ((s & writingBit) != 0)
        while ((state.load (std::memory_order_acquire) / finishedStep) == s / finishedStep)
            std::this_thread::yield();

    auto& record = records[s & recordBit];
    auto r = record;
    record = {};
    r.channels = channels.load (std::memory_order_acquire);
    return r;
}
} // namespace tarrow::basalt
