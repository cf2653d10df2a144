#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vise
{
/** Up to four polyphase IIR half-band stages for two channels, built like JUCE's maximum-quality
    polyphase oversampler with integer latency: the same allpass coefficients, the same state
    snapping after every stage and the same Thiran fractional delay, so the output is the same
    sample for sample. It exists because one sample at a time through the general oversampler
    costs more in calls and loops than in filtering. */
class HalfBandCascade
{
public:
    static constexpr int maxStages = 4;
    static constexpr int maxCoefficients = 12;
    static constexpr int maxFactor = 1 << maxStages;

    /** Designs the filters (allocates while designing). `uncompensatedLatency` is the
        oversampler's latency before its integer compensation. */
    void prepare (int numberOfStages, float uncompensatedLatency)
    {
        numStages = juce::jlimit (1, maxStages, numberOfStages);

        for (int s = 0; s < numStages; ++s)
        {
            const auto twUp = 0.10f * (s == 0 ? 0.5f : 1.0f);
            const auto twDown = 0.12f * (s == 0 ? 0.5f : 1.0f);
            const auto dbUp = -90.0f + 10.0f * (float) s;
            const auto dbDown = -75.0f + 10.0f * (float) s;
            design (twUp, dbUp, stages[s].up);
            design (twDown, dbDown, stages[s].down);
        }

        auto fractional = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
        if (fractional == 1.0f)
            fractional = 0.0f;
        else if (fractional < 0.618f)
            fractional += 1.0f;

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

    void reset() noexcept
    {
        for (auto& stage : stages)
        {
            stage.up.clear();
            stage.down.clear();
            stage.delayDown = Lanes (0.0f);
        }

        for (auto& h : history)
            h = Lanes (0.0f);
        writeIndex = 0;
        thiranState = Lanes (0.0f);
    }

    int getFactor() const noexcept { return 1 << numStages; }

    /** Channel c of a sample sits in lane c. */
    using Lanes = juce::dsp::SIMDRegister<float>;

    /** Takes `count` samples (channel c in lane c) from `a` up to count * getFactor() samples;
        `a` and `b` must each hold that many. Returns the buffer that holds the result. */
    Lanes* up (Lanes* a, Lanes* b, int count) noexcept
    {
        auto* src = a;
        auto* dst = b;

        for (int s = 0; s < numStages; ++s)
        {
            auto& f = stages[s].up;
            const auto total = f.count;
            const auto direct = total - total / 2;
            Paths p (f, direct);

            for (int i = 0; i < count; ++i)
            {
                dst[i << 1] = chain (f.alpha, p.direct, direct, src[i]);
                dst[(i << 1) + 1] = chain (f.alpha + direct, p.delayed, total - direct, src[i]);
            }

            p.save (f, direct);
            f.snap();
            count <<= 1;
            std::swap (src, dst);
        }

        return src;
    }

    /** count * getFactor() samples in `data` down to `count` samples, in place. */
    void down (Lanes* data, int count) noexcept
    {
        auto n = count * getFactor();

        for (int s = numStages - 1; s >= 0; --s)
        {
            auto& stage = stages[s];
            auto& f = stage.down;
            const auto total = f.count;
            const auto direct = total - total / 2;
            Paths p (f, direct);
            auto delay = stage.delayDown;
            n >>= 1;

            for (int i = 0; i < n; ++i)
            {
                const auto directOut = chain (f.alpha, p.direct, direct, data[i << 1]);
                const auto delayedOut = chain (f.alpha + direct, p.delayed, total - direct, data[(i << 1) + 1]);

                // In place: sample i is written after samples 2i and 2i + 1 were read.
                data[i] = (delay + directOut) * 0.5f;
                delay = delayedOut;
            }

            p.save (f, direct);
            stage.delayDown = delay;
            f.snap();
        }

        if (! useDelay)
            return;

        for (int i = 0; i < count; ++i)
        {
            history[writeIndex] = data[i];
            const auto value1 = history[(writeIndex - delayInt) & (historySize - 1)];
            const auto value2 = history[(writeIndex - delayInt - 1) & (historySize - 1)];
            const auto y = delayFrac == 0 ? value1 : value2 + (value1 - thiranState) * alpha;
            thiranState = y;
            data[i] = y;
            writeIndex = (writeIndex + 1) & (historySize - 1);
        }
    }

private:
    struct Allpasses
    {
        Lanes alpha[maxCoefficients] {};
        Lanes state[maxCoefficients] {};
        int count = 0;

        void clear() noexcept
        {
            for (auto& v : state)
                v = Lanes (0.0f);
        }

        // The oversampler's snapToZero: anything within 1e-8 of zero (or NaN) becomes zero.
        void snap() noexcept
        {
           #if JUCE_DSP_ENABLE_SNAP_TO_ZERO && JUCE_INTEL
            const auto above = Lanes (1.0e-8f), below = Lanes (-1.0e-8f);
            for (int k = 0; k < count; ++k)
                state[k] &= (Lanes::lessThan (state[k], below) | Lanes::greaterThan (state[k], above));
           #endif
        }
    };

    // The longest allpass chain of one path; designs stay well within it.
    static constexpr int maxPath = maxCoefficients / 2;

    // One path's states in local copies with fixed bounds, so that after unrolling they live in
    // registers: a sample waits on the previous sample's states without a trip through memory.
    struct Paths
    {
        Lanes direct[maxPath], delayed[maxPath];

        Paths (const Allpasses& f, int numDirect) noexcept
        {
            for (int k = 0; k < maxPath; ++k)
            {
                direct[k] = f.state[k];
                delayed[k] = f.state[numDirect + k];
            }
        }

        void save (Allpasses& f, int numDirect) const noexcept
        {
            for (int k = 0; k < maxPath; ++k)
            {
                if (k < numDirect)
                    f.state[k] = direct[k];
                if (k < f.count - numDirect)
                    f.state[numDirect + k] = delayed[k];
            }
        }
    };

    // `input` through the first n allpasses of alpha with states v.
    static Lanes chain (const Lanes* alpha, Lanes* v, int n, Lanes input) noexcept
    {
        for (int k = 0; k < maxPath; ++k)
        {
            if (k < n)
            {
                const auto output = alpha[k] * input + v[k];
                v[k] = input - alpha[k] * output;
                input = output;
            }
        }
        return input;
    }

    struct Stage
    {
        Allpasses up, down;
        Lanes delayDown {};
    };

    static void design (float transitionWidth, float stopbandDb, Allpasses& f)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
        f.count = 0;
        for (int i = 0; i < structure.directPath.size() && f.count < maxCoefficients; ++i)
            f.alpha[f.count++] = Lanes (structure.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < structure.delayedPath.size() && f.count < maxCoefficients; ++i)
            f.alpha[f.count++] = Lanes (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
        jassert (structure.directPath.size() + structure.delayedPath.size() - 1 <= maxCoefficients);
        jassert (structure.directPath.size() <= maxPath && structure.delayedPath.size() - 1 <= maxPath);
    }

    static constexpr int historySize = 16;

    Stage stages[maxStages];
    int numStages = 1;
    bool useDelay = false;
    int delayInt = 0;
    float delayFrac = 0.0f, alpha = 0.0f;
    Lanes history[historySize] {};
    int writeIndex = 0;
    Lanes thiranState {};
};
} // namespace vise
