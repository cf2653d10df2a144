/*
 * Bends samples with a tanh curve and leaves in their place only the difference from the input,
 * scaled by one minus residualReduction. Blocks are cut into chunks, run through the selected
 * half-band cascade (or shaped directly when none is selected) and, with a bias, through a DC
 * blocker. The setters feed updateDerived, which keeps the gain product and normalisation the
 * shaping reads. estimate runs at the base rate on its own delay and DC state, so it leaves the
 * main path's state alone. prepare must come first, as it creates the scratch the cascades work
 * in.
 */
#include "vise/dsp/HarmonicStage.h"

#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/FastMath.h"

#include <type_traits>
#include <utility>

namespace vise
{
namespace
{
    // Branch-free loops over contiguous values, so the compiler can vectorise them.
    VISE_FORCE_INLINE void shapeBiased (float* data, size_t count, float dk, float norm, float bias, float tb, float keep) noexcept
    {
        for (size_t i = 0; i < count; ++i)
        {
            const auto x = data[i];
            // Subtracting tb makes zero input give zero, and norm brings the slope at zero back to
            // about 1, so quiet input leaves almost no residual. With dk = 2, bias = 0 and norm =
            // 0.5, x = 0.5 gives tanh (1) * 0.5 - 0.5, about -0.12, before keep.
            data[i] = ((fastmath::tanh (dk * x + bias) - tb) * norm - x) * keep;
        }
    }

    /** The bias's DC taken out again: a first-order high-pass at 5 Hz. */
    VISE_FORCE_INLINE float blockDc (float in, float (&state)[2], float coefficient) noexcept
    {
        // state[0] is the previous input and state[1] the previous output. A constant input
        // cancels in the difference, and what remains shrinks by the coefficient each sample.
        const auto out = (in - state[0]) + coefficient * state[1];
        state[0] = in;
        state[1] = out;
        return out;
    }

    // The biased formula at drive 1 and bias 0, where tb vanishes and norm is 1 / k; k must not be
    // zero.
    VISE_FORCE_INLINE void shapePlain (float* data, size_t count, float k, float keep) noexcept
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
    if (scratch == nullptr)
        scratch = std::make_unique<HalfBandCascade::Scratch>();

    // Entry i gets i + 1 stages, so selection 3 uses entry 2 and runs at 8x.
    for (size_t i = 0; i < cascades.size(); ++i)
        cascades[i].prepare ((int) i + 1);

    constexpr double dcCutoffHz = 5.0, twoPi = 6.283185307179586;
    // About 0.99935 at 48 kHz; a higher rate brings it closer to 1, which keeps the cutoff at the
    // same frequency.
    dcCoefficient = static_cast<float> (std::exp (-twoPi * dcCutoffHz / sampleRate));
    // A delay set earlier is lost here, so setEstimateDelay has to follow prepare.
    estimateDelay.setDelay (0.0);
    reset();
}

void HarmonicStage::select (int index)
{
    selected = std::clamp (index, 0, (int) cascades.size());
    // The latency is worked out only here, from the chosen cascade, so select belongs after
    // prepare.
    latency = selected > 0 ? std::clamp (cascades[(size_t) selected - 1].getLatency(), 0, maxLatency) : 0;
    reset();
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
    // The shaper's own tanh, so that silence shapes to exactly nothing.
    tb = fastmath::tanh (bias);
    // The slope of tanh (dk * x + bias) at x = 0 is (1 - tb * tb) * dk, and norm is its inverse.
    // Neither drive nor k may be zero, and a bias so large that tb reaches 1 would divide by zero
    // too.
    norm = 1.0f / ((1.0f - tb * tb) * dk);
    biased = (drive != 1.0f || bias != 0.0f);
}

VISE_FORCE_INLINE void HarmonicStage::shape (float* data, size_t count, float dkValue, float normValue) const noexcept
{
    if (biased)
        shapeBiased (data, count, dkValue, normValue, bias, tb, 1.0f - residualReduction);
    else
        shapePlain (data, count, k, 1.0f - residualReduction);
}

template <typename DriveAt>
void HarmonicStage::oversample (float* const* channels, int n, int count, DriveAt&& driveAt) noexcept
{
    using Lanes = HalfBandCascade::Lanes;
    for (int i = 0; i < count; ++i)
        lanes[(size_t) i] = Lanes::of (channels[0][i], n > 1 ? channels[1][i] : 0.0f);

    // Both channels side by side: shaped in one pass. The fixed count lets the compiler unroll
    // the waveshaper into whole vectors. One channel at 8x and above shapes its own values alone
    // (its second lane carries silence, which the filters keep silent and nobody reads); with
    // fewer, gathering them costs more than shaping the silence.
    auto& cascade = cascades[(size_t) selected - 1];
    // numValues counts the values of both lanes for one base-rate sample, so 16 means 8x. They are
    // interleaved with channel 0 at the even positions, and all of them share the drive of base
    // sample i.
    const auto shapeOneSample = [&] (float* pairs, auto numValues, int i, auto oneChannel) noexcept VISE_INLINE_LAMBDA
    {
        constexpr auto values = static_cast<size_t> (decltype (numValues)::value);
        const auto [dkValue, normValue] = driveAt (i);
        if constexpr (decltype (oneChannel)::value && values >= 16)
        {
            float own[values / 2];
            for (size_t v = 0; v < values / 2; ++v)
                own[v] = pairs[2 * v];
            shape (own, values / 2, dkValue, normValue);
            for (size_t v = 0; v < values / 2; ++v)
                pairs[2 * v] = own[v];
        }
        else
        {
            shape (pairs, values, dkValue, normValue);
        }
    };
    // The channel count becomes a type here, so the shaper's branch on it is settled at compile
    // time.
    if (n > 1)
        cascade.process (lanes.data(), lanes.data(), count, *scratch, [&] (float* pairs, auto numValues, int i) noexcept VISE_INLINE_LAMBDA
                         { shapeOneSample (pairs, numValues, i, std::false_type()); });
    else
        cascade.process (lanes.data(), lanes.data(), count, *scratch, [&] (float* pairs, auto numValues, int i) noexcept VISE_INLINE_LAMBDA
                         { shapeOneSample (pairs, numValues, i, std::true_type()); });

    for (int i = 0; i < count; ++i)
    {
        float both[2];
        lanes[(size_t) i].storeLow (both);
        channels[0][i] = both[0];
        if (n > 1)
            channels[1][i] = both[1];
    }
}

void HarmonicStage::removeDc (float* const* channels, int n, int count) noexcept
{
    // Both channels in one loop, from local state: their recursions overlap.
    float state[2][2] = { { dcState[0][0], dcState[0][1] }, { dcState[1][0], dcState[1][1] } };
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < n; ++j)
            channels[j][i] = blockDc (channels[j][i], state[j], dcCoefficient);
    // With one channel the second channel's state comes back unchanged.
    std::copy (&state[0][0], &state[0][0] + 4, &dcState[0][0]);
}

template <typename DriveAt>
void HarmonicStage::processRuns (float* const* channels, int n, int numSamples, DriveAt&& driveAt) noexcept
{
    if (n <= 0 || numSamples <= 0)
        return;

    n = std::min (n, 2);
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto count = std::min (chunkSize, numSamples - start);
        // For one channel both pointers name channel 0, so channels[1] is not read.
        float* chunk[2] = { channels[0] + start, channels[n - 1] + start };
        const auto at = [&] (int i) noexcept
        { return driveAt (start + i); };

        if (selected == 0)
        {
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < count; ++i)
                {
                    const auto [dkValue, normValue] = at (i);
                    shape (chunk[j] + i, 1, dkValue, normValue);
                }
        }
        else
        {
            oversample (chunk, n, count, at);
        }

        // Without bias tanh is symmetrical about zero, so only a bias calls for the blocker.
        if (bias != 0.0f)
            removeDc (chunk, n, count);
    }
}

void HarmonicStage::processBlock (float* const* channels, int n, int numSamples, const float* drives) noexcept
{
    // tb depends on the bias alone, so this term holds for the whole block while dk and its
    // normalisation follow each sample's drive.
    const auto tbTerm = 1.0f - tb * tb;
    processRuns (channels, n, numSamples, [&] (int i) noexcept
                 {
        const auto dkValue = drives[i] * k;
        return std::pair (dkValue, 1.0f / (tbTerm * dkValue)); });

    // The last drive becomes the stage's own, so a following estimate or a block without drives
    // carries on from it.
    if (numSamples > 0)
        setDrive (drives[numSamples - 1]);
}

void HarmonicStage::processBlock (float* const* channels, int n, int numSamples) noexcept
{
    processRuns (channels, n, numSamples, [this] (int) noexcept
                 { return std::pair (dk, norm); });
}

void HarmonicStage::process (float* values, int n) noexcept
{
    float* channels[2] = { values, values + 1 };
    processBlock (channels, n, 1);
}

void HarmonicStage::estimate (float* values, int n) noexcept
{
    n = std::min (n, 2);
    float shaped[2] = {};
    for (int j = 0; j < n; ++j)
        shaped[j] = estimateDelay.push (j, values[j]);
    // Every channel is pushed at the same position before the delay moves on once.
    estimateDelay.advance();
    // Both values are shaped even for one channel; the unused one is zero and stays zero.
    shape (shaped, 2, dk, norm);
    for (int j = 0; j < n; ++j)
        values[j] = bias != 0.0f ? blockDc (shaped[j], estimateDc[j], dcCoefficient) : shaped[j];
}

void HarmonicStage::reset() noexcept
{
    // The other cascades may keep old state, because select resets whichever one it picks.
    if (selected > 0)
        cascades[(size_t) selected - 1].reset();

    for (auto& st : dcState)
        st[0] = st[1] = 0.0f;
    for (auto& st : estimateDc)
        st[0] = st[1] = 0.0f;
    estimateDelay.clear();
}

bool HarmonicStage::isSettled (float limit) const noexcept
{
    if (selected > 0 && ! cascades[(size_t) selected - 1].isSettled (limit))
        return false;
    for (const auto* st : { &dcState, &estimateDc })
        for (const auto& channel : *st)
            if (std::abs (channel[0]) > limit || std::abs (channel[1]) > limit)
                return false;
    return estimateDelay.isSettled (limit);
}
} // namespace vise
