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
        const auto* data = block.getReadPointer (c);
        float p = 0.0f;
        double sum = 0.0;

        for (int i = 0; i < n; ++i)
        {
            p = juce::jmax (p, std::abs (data[i]));
            sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);
        }

        const auto index = static_cast<size_t> (c);
        added.peak[index] = p;
        added.sumSquares[index] = sum;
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
