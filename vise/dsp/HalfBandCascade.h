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
    static_assert (Lanes::size() == 4, "two channels times two branches");

    /** Takes `count` samples (channel c in lane c) from `a` up to count * getFactor() samples;
        `a` and `b` must each hold that many. Returns the buffer that holds the result. */
    Lanes* up (Lanes* a, Lanes* b, int count) noexcept
    {
        auto* src = a;
        auto* dst = b;

        for (int s = 0; s < numStages; ++s)
        {
            auto& f = stages[s].up;
            Lanes v[maxPath];
            f.load (v);

            // Both channels run through both branches at once: the direct branch gives sample
            // 2i, the delayed one sample 2i + 1.
            for (int i = 0; i < count; ++i)
            {
                const auto y = chain (f, v, twice (src[i]));
                dst[i << 1] = lowHalf (y);
                dst[(i << 1) + 1] = highHalf (y);
            }

            f.save (v);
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
            Lanes v[maxPath];
            f.load (v);
            auto delay = stage.delayDown;
            n >>= 1;

            for (int i = 0; i < n; ++i)
            {
                // Sample 2i through the direct branch, 2i + 1 through the delayed one, together.
                // In place: sample i is written after samples 2i and 2i + 1 were read.
                const auto y = chain (f, v, pairOf (data[i << 1], data[(i << 1) + 1]));
                data[i] = lowHalf ((delay + y) * 0.5f);
                delay = highHalf (y);
            }

            f.save (v);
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
    // The longest allpass chain of one branch; designs stay well within it.
    static constexpr int maxPath = maxCoefficients / 2;

    // Both branches of one half-band filter side by side: lanes 0 and 1 (the two channels) hold
    // the direct branch, lanes 2 and 3 the delayed branch. Where one branch is shorter its lanes
    // pass the input on.
    struct Allpasses
    {
        Lanes alpha[maxPath] {};
        Lanes state[maxPath] {};
        int direct = 0, delayed = 0;

        int length() const noexcept { return std::max (direct, delayed); }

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
            for (int k = 0; k < length(); ++k)
                state[k] &= (Lanes::lessThan (state[k], below) | Lanes::greaterThan (state[k], above));
#endif
        }

        // Local copies with fixed bounds, so that after unrolling they live in registers: a
        // sample waits on the previous sample's states without a trip through memory.
        void load (Lanes* v) const noexcept
        {
            for (int k = 0; k < maxPath; ++k)
                v[k] = state[k];
        }

        void save (const Lanes* v) noexcept
        {
            for (int k = 0; k < maxPath; ++k)
                if (k < length())
                    state[k] = v[k];
        }
    };

    // `input` through both branches of f with states v.
    static Lanes chain (const Allpasses& f, Lanes* v, Lanes input) noexcept
    {
        for (int k = 0; k < maxPath; ++k)
        {
            if (k < f.length())
            {
                auto output = f.alpha[k] * input + v[k];
                v[k] = input - f.alpha[k] * output;
                if (k >= f.delayed)
                    output = withHighHalfOf (output, input);
                if (k >= f.direct)
                    output = withHighHalfOf (input, output);
                input = output;
            }
        }
        return input;
    }

#if JUCE_USE_SSE_INTRINSICS
    // {x0, x1, x0, x1}
    static Lanes twice (Lanes x) noexcept { return Lanes::fromNative (_mm_movelh_ps (x.value, x.value)); }
    // {a0, a1, b0, b1}
    static Lanes pairOf (Lanes a, Lanes b) noexcept { return Lanes::fromNative (_mm_movelh_ps (a.value, b.value)); }
    // {x0, x1, 0, 0}
    static Lanes lowHalf (Lanes x) noexcept { return Lanes::fromNative (_mm_movelh_ps (x.value, _mm_setzero_ps())); }
    // {x2, x3, 0, 0}
    static Lanes highHalf (Lanes x) noexcept { return Lanes::fromNative (_mm_movehl_ps (_mm_setzero_ps(), x.value)); }
    // {a0, a1, b2, b3}
    static Lanes withHighHalfOf (Lanes a, Lanes b) noexcept
    {
        return Lanes::fromNative (_mm_shuffle_ps (a.value, b.value, _MM_SHUFFLE (3, 2, 1, 0)));
    }
#else
    static Lanes make (float x0, float x1, float x2, float x3) noexcept
    {
        Lanes r (0.0f);
        r.set (0, x0);
        r.set (1, x1);
        r.set (2, x2);
        r.set (3, x3);
        return r;
    }
    static Lanes twice (Lanes x) noexcept { return make (x.get (0), x.get (1), x.get (0), x.get (1)); }
    static Lanes pairOf (Lanes a, Lanes b) noexcept { return make (a.get (0), a.get (1), b.get (0), b.get (1)); }
    static Lanes lowHalf (Lanes x) noexcept { return make (x.get (0), x.get (1), 0.0f, 0.0f); }
    static Lanes highHalf (Lanes x) noexcept { return make (x.get (2), x.get (3), 0.0f, 0.0f); }
    static Lanes withHighHalfOf (Lanes a, Lanes b) noexcept { return make (a.get (0), a.get (1), b.get (2), b.get (3)); }
#endif

    struct Stage
    {
        Allpasses up, down;
        Lanes delayDown {};
    };

    static void design (float transitionWidth, float stopbandDb, Allpasses& f)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
        f.direct = std::min (maxPath, structure.directPath.size());
        f.delayed = std::min (maxPath, structure.delayedPath.size() - 1);
        jassert (structure.directPath.size() <= maxPath && structure.delayedPath.size() - 1 <= maxPath);

        for (int k = 0; k < maxPath; ++k)
        {
            const auto direct = k < f.direct ? structure.directPath.getObjectPointer (k)->coefficients[0] : 0.0f;
            const auto delayed = k < f.delayed ? structure.delayedPath.getObjectPointer (k + 1)->coefficients[0] : 0.0f;
            alignas (Lanes) float lanes[Lanes::size()] {};
            lanes[0] = lanes[1] = direct;
            lanes[2] = lanes[3] = delayed;
            f.alpha[k] = Lanes::fromRawArray (lanes);
        }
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
