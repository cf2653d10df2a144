#pragma once

#include "vise/dsp/Quad.h"

#include <algorithm>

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

    /** Channel c of a sample sits in lane c. */
    using Lanes = Quad;

    /** Designs the filters and works out their latency (allocates while designing). */
    void prepare (int numberOfStages);

    /** The latency at low frequencies, in samples at the base rate, before the fractional delay
        that makes it whole. */
    float getUncompensatedLatency() const noexcept { return uncompensatedLatency; }
    /** The whole latency, fractional delay included. */
    int getLatency() const noexcept { return latency; }

    void reset() noexcept
    {
        for (auto& stage : stages)
        {
            stage.up.clear();
            stage.down.clear();
            stage.delayDown = Lanes::fill (0.0f);
        }

        for (auto& h : history)
            h = Lanes::fill (0.0f);
        writeIndex = 0;
        thiranState = Lanes::fill (0.0f);
    }

    int getFactor() const noexcept { return 1 << numStages; }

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
                const auto y = chain (f, v, Lanes::twice (src[i]));
                dst[i << 1] = Lanes::lowHalf (y);
                dst[(i << 1) + 1] = Lanes::highHalf (y);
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
                const auto y = chain (f, v, Lanes::pairOf (data[i << 1], data[(i << 1) + 1]));
                data[i] = Lanes::lowHalf ((delay + y) * Lanes::fill (0.5f));
                delay = Lanes::highHalf (y);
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
            const auto y = delayFrac == 0 ? value1 : value2 + (value1 - thiranState) * Lanes::fill (alpha);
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
                v = Lanes::fill (0.0f);
        }

        // As JUCE's oversampler snaps its states: anything within 1e-8 of zero (or NaN) becomes zero.
        void snap() noexcept
        {
            for (int k = 0; k < length(); ++k)
                state[k] = Lanes::snapToZero (state[k], 1.0e-8f);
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
                    output = Lanes::withHighHalfOf (output, input);
                if (k >= f.direct)
                    output = Lanes::withHighHalfOf (input, output);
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

    // Designs one half-band filter into f; returns its latency at low frequencies (in samples
    // at its own, higher rate).
    static float design (float transitionWidth, float stopbandDb, Allpasses& f);

    static constexpr int historySize = 16;

    Stage stages[maxStages];
    int numStages = 1;
    bool useDelay = false;
    int delayInt = 0;
    float delayFrac = 0.0f, alpha = 0.0f;
    Lanes history[historySize] {};
    int writeIndex = 0;
    Lanes thiranState {};
    float uncompensatedLatency = 0.0f;
    int latency = 0;
};
} // namespace vise
