#include "tarrow/processor/LevelMeterSource.h"

namespace tarrow::basalt
{
void LevelMeterSource::addBlock (const juce::AudioBuffer<float>& block)
{
    const auto n = block.getNumSamples();

    if (n <= 0)
        return;

    const auto numChannels = juce::jmin (block.getNumChannels(), maxChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = block.getReadPointer (c);
        float p = 0.0f, sum = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            p = juce::jmax (p, std::abs (data[i]));
            sum += data[i] * data[i];
        }

        const auto index = static_cast<size_t> (c);
        auto current = peak[index].load (std::memory_order_relaxed);
        while (current < p && ! peak[index].compare_exchange_weak (current, p, std::memory_order_acq_rel))
        {
        }

        auto total = sumSquares[index].load (std::memory_order_relaxed);
        while (! sumSquares[index].compare_exchange_weak (total, total + sum, std::memory_order_acq_rel))
        {
        }

        count[index].fetch_add (n, std::memory_order_acq_rel);
    }

    channels.store (numChannels, std::memory_order_release);
}

LevelMeterSource::Reading LevelMeterSource::take()
{
    Reading r;

    for (size_t c = 0; c < maxChannels; ++c)
    {
        r.peak[c] = peak[c].exchange (0.0f, std::memory_order_acq_rel);
        r.sumSquares[c] = sumSquares[c].exchange (0.0f, std::memory_order_acq_rel);
        r.count[c] = count[c].exchange (0, std::memory_order_acq_rel);
    }

    r.channels = channels.load (std::memory_order_acquire);
    return r;
}
} // namespace tarrow::basalt
