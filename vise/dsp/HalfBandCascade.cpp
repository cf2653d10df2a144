#include "vise/dsp/HalfBandCascade.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <utility>

namespace vise
{
namespace
{
    using Structure = juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure;
    using Polynomial = juce::dsp::Polynomial<float>;

    // One branch's allpass sections multiplied out into one numerator and denominator.
    void multiplyOut (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path, Polynomial& numerator, Polynomial& denominator)
    {
        numerator = Polynomial ({ 1.0f });
        denominator = Polynomial ({ 1.0f });
        for (auto* section : path)
        {
            const auto* c = section->getRawCoefficients();
            if (section->getFilterOrder() == 1)
            {
                numerator = numerator.getProductWith (Polynomial ({ c[0], c[1] }));
                denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[2] }));
            }
            else
            {
                numerator = numerator.getProductWith (Polynomial ({ c[0], c[1], c[2] }));
                denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[3], c[4] }));
            }
        }
    }

    // The group delay near DC of the sum of both branches, in samples at the filter's own rate,
    // from its phase at a ten-thousandth of the rate; figured in the same precision and order as
    // JUCE's oversampler figures the latency it reports.
    float lowFrequencyDelay (const Structure& structure)
    {
        Polynomial n1, d1, n2, d2;
        multiplyOut (structure.directPath, n1, d1);
        multiplyOut (structure.delayedPath, n2, d2);
        // JUCE's Polynomial reads coefficients through non-const accessors only.
        auto numerator = n1.getProductWith (d2).getSumWith (n2.getProductWith (d1));
        auto denominator = d1.getProductWith (d2);

        juce::dsp::IIR::Coefficients<float> whole;
        whole.coefficients.clear();
        const auto inversion = 1.0f / denominator[0];
        for (int i = 0; i <= numerator.getOrder(); ++i)
            whole.coefficients.add (numerator[i] * inversion);
        for (int i = 1; i <= denominator.getOrder(); ++i)
            whole.coefficients.add (denominator[i] * inversion);

        constexpr double probe = 0.0001;
        return static_cast<float> (-whole.getPhaseForFrequency (probe, 1.0) / (probe * juce::MathConstants<double>::twoPi));
    }
} // namespace

void HalfBandCascade::prepare (int numberOfStages)
{
    numStages = juce::jlimit (1, maxStages, numberOfStages);

    // The maximum-quality polyphase design: each later stage has a wider transition and 10 dB
    // less stopband, as its images lie further from the band.
    uncompensatedLatency = 0.0f;
    for (int s = 0; s < numStages; ++s)
    {
        const auto twUp = 0.10f * (s == 0 ? 0.5f : 1.0f);
        const auto twDown = 0.12f * (s == 0 ? 0.5f : 1.0f);
        const auto dbUp = -90.0f + 10.0f * (float) s;
        const auto dbDown = -75.0f + 10.0f * (float) s;
        auto stageLatency = design (twUp, dbUp, stages[s].up);
        stageLatency += design (twDown, dbDown, stages[s].down);
        uncompensatedLatency += stageLatency / static_cast<float> (2 << s);
    }

    // The Thiran delay that makes the latency whole: between 0.618 and 1.618 samples, or none.
    auto fractional = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractional == 1.0f)
        fractional = 0.0f;
    else if (fractional < 0.618f)
        fractional += 1.0f;
    latency = juce::roundToInt (uncompensatedLatency + fractional);

    useDelay = fractional > 0.0f;
    const auto d = juce::jlimit (0.0f, 8.0f, fractional);
    delayInt = (int) std::floor (d);
    delayFrac = d - (float) delayInt;
    if (delayFrac < 0.618f && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }
    alpha = (1 - delayFrac) / (1 + delayFrac);

    reset();
}

float HalfBandCascade::design (float transitionWidth, float stopbandDb, Allpasses& f)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    const auto direct = structure.directPath.size(), delayed = structure.delayedPath.size() - 1;
    jassert (direct <= maxPath && delayed <= maxPath);
    f.length = std::min (maxPath, std::max (direct, delayed));

    // Past the end of a branch, its lanes get sections that pass the input on unchanged.
    const auto section = [] (float a, bool used)
    { return used ? std::pair (a, 1.0f - a * a) : std::pair (1.0f, 0.0f); };
    for (int k = 0; k < maxPath; ++k)
    {
        const auto d = section (k < direct ? structure.directPath.getObjectPointer (k)->coefficients[0] : 0.0f, k < direct);
        const auto e = section (k < delayed ? structure.delayedPath.getObjectPointer (k + 1)->coefficients[0] : 0.0f, k < delayed);
        f.alpha[k] = Lanes::pairOf (Lanes::fill (d.first), Lanes::fill (e.first));
        f.gain[k] = Lanes::pairOf (Lanes::fill (d.second), Lanes::fill (e.second));
    }
    return lowFrequencyDelay (structure);
}
} // namespace vise
