/*
 * Measures dry and wet through the same pair of weighting filters, gathers their energy in 100 ms
 * blocks and steers a smoothed gain on the wet signal towards equal loudness. prepare() must run
 * first, since it sets the filters, block length and glide for the sample rate. process() then
 * filters, sums, updates the target and applies the gain sample by sample, and publish() hands the
 * gain to other threads in decibels.
 */
#include "tarrow/processor/LoudnessMatch.h"

#include <cmath>

namespace tarrow
{
LoudnessMatch::Coefficients LoudnessMatch::shelfCoefficients (double sampleRate)
{
    const auto f0 = 1681.974450955533;
    const auto gainDb = 3.999843853973347;
    const auto q = 0.7071752369554196;

    const auto k = std::tan (juce::MathConstants<double>::pi * f0 / sampleRate);
    const auto vh = std::pow (10.0, gainDb / 20.0);
    const auto vb = std::pow (vh, 0.4996667741545416);
    const auto a0 = 1.0 + k / q + k * k;

    return { (vh + vb * k / q + k * k) / a0,
             2.0 * (k * k - vh) / a0,
             (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0,
             (1.0 - k / q + k * k) / a0 };
}

LoudnessMatch::Coefficients LoudnessMatch::highPassCoefficients (double sampleRate)
{
    const auto f0 = 38.13547087602444;
    const auto q = 0.5003270373238773;

    const auto k = std::tan (juce::MathConstants<double>::pi * f0 / sampleRate);
    const auto a0 = 1.0 + k / q + k * k;

    // The numerator is not divided by a0; dry and wet share this scale, so it cancels in their
    // ratio and matters just for the gate.
    return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
}

void LoudnessMatch::prepare (double sampleRate)
{
    const auto shelf = shelfCoefficients (sampleRate);
    const auto highPass = highPassCoefficients (sampleRate);

    for (auto* w : { &dryWeighting, &wetWeighting })
    {
        for (auto& b : w->shelf)
            b.c = shelf;
        for (auto& b : w->highPass)
            b.c = highPass;
    }

    // 4800 samples at 48 kHz, so the 30 ring slots span 3 s.
    blockLength = juce::jmax (1, static_cast<int> (std::round (0.1 * sampleRate)));
    // One-pole glide: after 1.5 s the gain has covered about 63 % of the way to its target.
    coefficient = 1.0 - std::exp (-1.0 / (1.5 * sampleRate));
    gain = target = 1.0;
    active = false;
    clear();
    publish();
}

void LoudnessMatch::clear() noexcept
{
    for (auto* w : { &dryWeighting, &wetWeighting })
        for (auto* set : { &w->shelf, &w->highPass })
            for (auto& b : *set)
                b.s1 = b.s2 = 0.0;

    drySum = wetSum = 0.0;
    counter = 0;
    dryRing.fill (0.0);
    wetRing.fill (0.0);
    ringPos = 0;
    fill = 0;
}

void LoudnessMatch::process (const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet, int numChannels, int numSamples, bool on) noexcept
{
    if (! on)
    {
        active = false;
        target = 1.0;

        // Until the gain is this close to unity, the code falls through and keeps gliding back
        // without measuring.
        if (std::abs (gain - 1.0) < 0.00001)
        {
            gain = 1.0;
            publish();
            return;
        }
    }
    else if (! active)
    {
        // Energy from before the switch-on is dropped, while the gain glides on from where it
        // stands.
        clear();
        active = true;
    }

    const auto n = juce::jmin (numChannels, dry.getNumChannels(), wet.getNumChannels(), maxChannels);
    // -70 LUFS absolute gate on the mean square: 10^((-70 + 0.691) / 10).
    const auto gate = std::pow (10.0, -6.9309);

    const float* dryData[maxChannels] = {};
    float* wetData[maxChannels] = {};
    for (int c = 0; c < n; ++c)
    {
        dryData[c] = dry.getReadPointer (c);
        wetData[c] = wet.getWritePointer (c);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
        {
            for (int c = 0; c < n; ++c)
            {
                // The wet sample is measured before the gain is applied below, so the correction
                // does not feed back into its own measurement.
                const auto d = dryWeighting.process (c, static_cast<double> (dryData[c][i]));
                const auto w = wetWeighting.process (c, static_cast<double> (wetData[c][i]));
                drySum += d * d;
                wetSum += w * w;
            }

            if (++counter >= blockLength)
            {
                const auto pos = static_cast<size_t> (ringPos);
                dryRing[pos] = drySum;
                wetRing[pos] = wetSum;
                drySum = wetSum = 0.0;
                counter = 0;
                ringPos = (ringPos + 1) % ringSize;
                fill = juce::jmin (fill + 1, ringSize);

                // Five blocks, 0.5 s, must be in before the first decision.
                if (fill > 4)
                {
                    double sd = 0.0, sw = 0.0;
                    for (size_t k = 0; k < static_cast<size_t> (fill); ++k)
                    {
                        sd += dryRing[k];
                        sw += wetRing[k];
                    }

                    const auto total = static_cast<double> (fill) * blockLength;

                    // Below the gate the old target stays, which also keeps zero out of the
                    // division. Dry with four times the wet energy gives 6.02 dB, a gain of 2.
                    if (sd / total >= gate && sw / total >= gate)
                        target = std::pow (10.0, juce::jlimit (-24.0, 24.0, 10.0 * std::log10 (sd / sw)) / 20.0);
                }
            }
        }

        gain += (target - gain) * coefficient;
        const auto g = static_cast<float> (gain);

        for (int c = 0; c < n; ++c)
            wetData[c][i] *= g;
    }

    publish();
}

// The initial NaN equals nothing, so the first call gets past this test and stores a value.
void LoudnessMatch::publish() noexcept
{
    // The gain rests at unity while matching is off: nothing new to show in most blocks.
    if (gain == publishedGain)
        return;
    publishedGain = gain;
    matchGainDb.store (static_cast<float> (20.0 * std::log10 (gain)), std::memory_order_relaxed);
}
} // namespace tarrow
