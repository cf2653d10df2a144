#include "vise/dsp/HarmonicStage.h"

#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/FastMath.h"

namespace vise
{
namespace
{
    // The two channels of each oversampled sample, side by side without the idle lanes, so the
    // waveshaper does no work on them.
    void compact (const HalfBandCascade::Lanes* up, size_t count, float* pairs) noexcept
    {
        for (size_t m = 0; m < count; ++m)
            up[m].storeLow (pairs + 2 * m);
    }

    void expand (const float* pairs, size_t count, HalfBandCascade::Lanes* up) noexcept
    {
        for (size_t m = 0; m < count; ++m)
            up[m] = HalfBandCascade::Lanes::of (pairs[2 * m], pairs[2 * m + 1]);
    }

    // Branch-free loops over contiguous values, so the compiler can vectorise them. Drive and
    // normalisation are one value for the span or one per sample.
    inline float at (float value, size_t) noexcept { return value; }
    inline float at (const float* values, size_t i) noexcept { return values[i]; }

    template <typename Drive, typename Norm>
    void shapeBiased (float* data, size_t count, Drive dk, Norm norm, float bias, float tb, float keep) noexcept
    {
        for (size_t i = 0; i < count; ++i)
        {
            const auto x = data[i];
            data[i] = ((fastmath::tanh (at (dk, i) * x + bias) - tb) * at (norm, i) - x) * keep;
        }
    }

    /** The bias's DC taken out again: a first-order high-pass at 5 Hz. */
    VISE_FORCE_INLINE float blockDc (float in, float (&state)[2], float coefficient) noexcept
    {
        const auto out = (in - state[0]) + coefficient * state[1];
        state[0] = in;
        state[1] = out;
        return out;
    }

    void shapePlain (float* data, size_t count, float k, float keep) noexcept
    {
        for (size_t i = 0; i < count; ++i)
        {
            const auto x = data[i];
            data[i] = (fastmath::tanh (k * x) / k - x) * keep;
        }
    }
} // namespace

void HarmonicStage::prepare (double sampleRate)
{
    for (size_t i = 0; i < cascades.size(); ++i)
        cascades[i].prepare ((int) i + 1);

    blockCapacity = chunkSize;
    constexpr double dcCutoffHz = 5.0, twoPi = 6.283185307179586;
    dcCoefficient = static_cast<float> (std::exp (-twoPi * dcCutoffHz / sampleRate));
    reset();
}

void HarmonicStage::select (int index)
{
    selected = std::clamp (index, 0, (int) cascades.size());
    latency = selected > 0 ? std::clamp (cascades[(size_t) selected - 1].getLatency(), 0, ringSize - 1) : 0;
    resetFilters();
}

void HarmonicStage::setShape (float a, float newK)
{
    residualReduction = a;
    k = newK;
    updateDerived();
}

void HarmonicStage::setDrive (float newDrive)
{
    drive = newDrive;
    updateDerived();
}

void HarmonicStage::setBias (float newBias)
{
    bias = newBias;
    updateDerived();
}

void HarmonicStage::updateDerived() noexcept
{
    dk = drive * k;
    tb = std::tanh (bias);
    norm = 1.0f / ((1.0f - tb * tb) * dk);
    biased = (drive != 1.0f || bias != 0.0f);
}

void HarmonicStage::shape (float* data, size_t count, float dkValue, float normValue) const noexcept
{
    if (biased)
        shapeBiased (data, count, dkValue, normValue, bias, tb, 1.0f - residualReduction);
    else
        shapePlain (data, count, k, 1.0f - residualReduction);
}

void HarmonicStage::process (float* values, int n) noexcept
{
    if (n <= 0)
        return;

    if (selected == 0)
    {
        shape (values, (size_t) n, dk, norm);
    }
    else
    {
        auto& cascade = cascades[(size_t) selected - 1];
        n = std::min (n, 2);
        laneA[0] = HalfBandCascade::Lanes::of (values[0], n > 1 ? values[1] : 0.0f);
        auto* up = cascade.up (laneA.data(), laneB.data(), 1);

        // Both channels side by side: shape them in one pass.
        const auto factor = (size_t) cascade.getFactor();
        auto* data = pairs.data();
        compact (up, factor, data);
        const auto keep = 1.0f - residualReduction;
        // Fixed counts let the compiler unroll the waveshaper into whole vectors.
        if (biased && factor == 4)
            shapeBiased (data, 4 * 2, dk, norm, bias, tb, keep);
        else if (biased && factor == 8)
            shapeBiased (data, 8 * 2, dk, norm, bias, tb, keep);
        else
            shape (data, factor * 2, dk, norm);
        expand (data, factor, up);

        cascade.down (up, 1);
        float both[2];
        up[0].storeLow (both);
        values[0] = both[0];
        if (n > 1)
            values[1] = both[1];
    }

    if (bias != 0.0f)
    {
        for (int j = 0; j < n; ++j)
            values[j] = blockDc (values[j], dcState[j], dcCoefficient);
    }
}

void HarmonicStage::processBlock (float* const* channels, int n, int numSamples, const float* drives) noexcept
{
    if (n <= 0 || numSamples <= 0)
        return;

    n = std::min (n, 2);
    const auto tbTerm = 1.0f - tb * tb;

    for (int start = 0; start < numSamples; start += blockCapacity)
    {
        const auto count = std::min (blockCapacity, numSamples - start);
        float* chunk[2] = { channels[0] + start, n > 1 ? channels[1] + start : nullptr };

        if (selected == 0)
        {
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < count; ++i)
                {
                    const auto dkValue = drives[start + i] * k;
                    shape (chunk[j] + i, 1, dkValue, 1.0f / (tbTerm * dkValue));
                }
        }
        else
        {
            auto& cascade = cascades[(size_t) selected - 1];
            for (int i = 0; i < count; ++i)
                laneA[(size_t) i] = HalfBandCascade::Lanes::of (chunk[0][i], n > 1 ? chunk[1][i] : 0.0f);
            auto* up = cascade.up (laneA.data(), laneB.data(), count);

            const auto factor = (size_t) getOversamplingFactor();
            const auto perSample = factor * 2;
            const auto total = (size_t) count * perSample;

            for (int i = 0; i < count; ++i)
            {
                const auto dkValue = drives[start + i] * k;
                const auto normValue = 1.0f / (tbTerm * dkValue);
                std::fill_n (upDk.begin() + (std::ptrdiff_t) ((size_t) i * perSample), perSample, dkValue);
                std::fill_n (upNorm.begin() + (std::ptrdiff_t) ((size_t) i * perSample), perSample, normValue);
            }

            auto* data = pairs.data();
            compact (up, (size_t) count * factor, data);
            if (biased)
                shapeBiased (data, total, upDk.data(), upNorm.data(), bias, tb, 1.0f - residualReduction);
            else
                shapePlain (data, total, k, 1.0f - residualReduction);
            expand (data, (size_t) count * factor, up);

            cascade.down (up, count);
            for (int i = 0; i < count; ++i)
            {
                float both[2];
                up[i].storeLow (both);
                for (int j = 0; j < n; ++j)
                    chunk[j][i] = both[j];
            }
        }

        if (bias != 0.0f)
        {
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < count; ++i)
                    chunk[j][i] = blockDc (chunk[j][i], dcState[j], dcCoefficient);
        }
    }

    if (numSamples > 0)
        setDrive (drives[numSamples - 1]);
}

void HarmonicStage::reset() noexcept
{
    resetFilters();
    ringIndex = 0;
    for (auto& channel : ring)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
}

void HarmonicStage::resetFilters() noexcept
{
    if (selected > 0)
        cascades[(size_t) selected - 1].reset();

    for (auto& st : dcState)
        st[0] = st[1] = 0.0f;
}

void HarmonicStage::copyRingFrom (const HarmonicStage& other) noexcept
{
    std::copy (&other.ring[0][0], &other.ring[0][0] + 2 * ringSize, &ring[0][0]);
    ringIndex = other.ringIndex;
}
} // namespace vise
