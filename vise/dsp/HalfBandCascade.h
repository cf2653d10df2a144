#pragma once

#include "vise/dsp/Quad.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

namespace vise
{
/** Up to four polyphase IIR half-band stages for two channels, built like JUCE's maximum-quality
    polyphase oversampler with integer latency: the same allpass coefficients, the same state
    snapping after every call and the same Thiran fractional delay, so the output is the same
    within rounding (the allpass update is regrouped).

    Its speed comes from the order of work: every sample goes through all stages before the next
    one, so the stages' recursions, which do not wait on each other, overlap; and each allpass
    state waits on its previous value through one multiply and one subtraction only. */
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

    /** Every state within `limit` of zero: silence in gives (next to) silence out. */
    bool isSettled (float limit) const noexcept
    {
        const auto small = [limit] (Lanes v) noexcept
        {
            alignas (16) float f[4];
            v.store (f);
            return std::all_of (f, f + 4, [limit] (float x)
                                { return std::abs (x) <= limit; });
        };
        for (int s = 0; s < numStages; ++s)
        {
            const auto& stage = stages[s];
            if (! small (stage.delayDown))
                return false;
            for (int k = 0; k < maxPath; ++k)
                if (! small (stage.up.state[k]) || ! small (stage.down.state[k]))
                    return false;
        }
        return small (thiranState) && std::all_of (std::begin (history), std::end (history), small);
    }

    /** The longest run process takes. */
    static constexpr int maxRun = 64;

    /** Working memory of process, which may be shared by cascades that do not run at once. */
    struct Scratch
    {
        alignas (Lanes) float pairs[maxRun * maxFactor * 2];
        Lanes lanes[2][maxRun * maxFactor / 2];
    };

    /** Takes `count` samples (at most maxRun; channel c in lane c) from `in` up, hands each
        sample's oversampled values to `shaper`, and brings them down again into `out` (which may
        be `in`).

        shaper (float* pairs, auto numValues, int i) gets the getFactor() oversampled samples of
        input sample i as pairs (channel 0, channel 1) in time order, numValues of them as a
        std::integral_constant, and changes them in place. */
    template <typename Shaper>
    void process (const Lanes* in, Lanes* out, int count, Scratch& scratch, Shaper&& shaper) noexcept
    {
        withConstant<maxStages> (numStages, [&] (auto stageCount) noexcept
                                 { run<decltype (stageCount)::value> (in, out, count, scratch, shaper); });
    }

private:
    // The longest allpass chain of one branch; designs stay well within it.
    static constexpr int maxPath = maxCoefficients / 2;

    // Both branches of one half-band filter side by side: lanes 0 and 1 (the two channels) hold
    // the direct branch, lanes 2 and 3 the delayed branch. Where one branch is shorter its lanes
    // have sections that pass the input on unchanged (alpha 1, gain 0, state 0).
    struct Allpasses
    {
        Lanes alpha[maxPath] {};
        // 1 - alpha^2: the state's share of the input.
        Lanes gain[maxPath] {};
        Lanes state[maxPath] {};
        int length = 0;

        void clear() noexcept
        {
            for (auto& v : state)
                v = Lanes::fill (0.0f);
        }

        // As JUCE's oversampler snaps its states: anything within 1e-8 of zero (or NaN) becomes zero.
        void snap() noexcept
        {
            for (int k = 0; k < length; ++k)
                state[k] = Lanes::snapToZero (state[k], 1.0e-8f);
        }
    };

    // A stage's states, copied out for a run with fixed bounds, so that after unrolling they live
    // in registers: a sample waits on the previous sample's states without a trip through memory.
    struct Path
    {
        const Allpasses* f = nullptr;
        int length = 0;
        Lanes v[maxPath];

        void load (const Allpasses& filter) noexcept
        {
            f = &filter;
            length = filter.length;
            for (int k = 0; k < maxPath; ++k)
                v[k] = filter.state[k];
        }

        void saveTo (Allpasses& filter) const noexcept
        {
            for (int k = 0; k < maxPath; ++k)
                if (k < length)
                    filter.state[k] = v[k];
            filter.snap();
        }

        // `input` through both branches' `sections` sections (the path's length, fixed so that
        // the loop unrolls without a test per section). Each section is out = a x + v,
        // v' = x - a out, with v' expanded to (1 - a^2) x - a v so that v' waits on v through two
        // operations, not three.
        template <int sections>
        Lanes step (Lanes input) noexcept
        {
            for (int k = 0; k < sections; ++k)
            {
                const auto previous = v[k];
                v[k] = f->gain[k] * input - f->alpha[k] * previous;
                input = f->alpha[k] * input + previous;
            }
            return input;
        }
    };

    // n consecutive inputs (input (m)) through a path of `sections` sections; each result goes
    // to output (m, y) in order.
    template <int sections, typename In, typename Out>
    static void runPath (Path& path, int n, In&& input, Out&& output) noexcept
    {
        for (int m = 0; m < n; ++m)
            output (m, path.template step<sections> (input (m)));
    }

    // Calls fn with value (1 to max; anything else counts as max) as a compile-time constant.
    template <int max, typename Fn>
    static void withConstant (int value, Fn&& fn) noexcept
    {
        const auto clamped = value >= 1 && value <= max ? value : max;
        forEachStage<max> ([&] (auto index) noexcept
                           {
            constexpr int candidate = decltype (index)::value + 1;
            if (candidate == clamped)
                fn (std::integral_constant<int, candidate>()); });
    }

    // Calls fn with each stage index from 0 to count - 1 as a compile-time constant.
    template <int count, typename Fn>
    static void forEachStage (Fn&& fn) noexcept
    {
        forEachIndex (fn, std::make_integer_sequence<int, count>());
    }
    template <typename Fn, int... indices>
    static void forEachIndex (Fn& fn, std::integer_sequence<int, indices...>) noexcept
    {
        (fn (std::integral_constant<int, indices>()), ...);
    }

    template <int numberOfStages, typename Shaper>
    void run (const Lanes* in, Lanes* out, int count, Scratch& scratch, Shaper& shaper) noexcept
    {
        constexpr int last = numberOfStages - 1, factor = 1 << numberOfStages;

        // Up, one stage over the whole run at a time. Both channels run through both branches at
        // once: the direct branch gives sample 2m, the delayed one sample 2m + 1. The last stage
        // keeps those two samples together: they are the pairs the shaper wants.
        const Lanes* src = in;
        forEachStage<numberOfStages> ([&] (auto stage) noexcept
                                      {
            constexpr int s = decltype (stage)::value;
            Path path;
            path.load (stages[s].up);
            auto* dst = scratch.lanes[s & 1];
            const auto input = [src] (int m) noexcept
            { return Lanes::twice (src[m]); };
            withConstant<maxPath> (path.length, [&] (auto sections) noexcept
                        {
                constexpr int length = decltype (sections)::value;
                if constexpr (s == last)
                    runPath<length> (path, count << s, input, [&] (int m, Lanes y) noexcept
                                     { y.store (scratch.pairs + 4 * m); });
                else
                    runPath<length> (path, count << s, input, [dst] (int m, Lanes y) noexcept
                                     {
                        dst[m << 1] = Lanes::lowHalf (y);
                        dst[(m << 1) + 1] = Lanes::highHalf (y); }); });
            src = dst;
            path.saveTo (stages[s].up); });

        for (int i = 0; i < count; ++i)
            shaper (scratch.pairs + 2 * factor * i, std::integral_constant<int, 2 * factor>(), i);

        // Down: sample 2m through the direct branch, 2m + 1 through the delayed one, together.
        const auto half = Lanes::fill (0.5f);
        forEachStage<numberOfStages> ([&] (auto downward) noexcept
                                      {
            constexpr int s = last - decltype (downward)::value;
            Path path;
            path.load (stages[s].down);
            auto delay = stages[s].delayDown;
            const auto* from = scratch.lanes[(s + 1) & 1];
            auto* dst = s == 0 ? out : scratch.lanes[s & 1];
            const auto input = [&] (int m) noexcept
            {
                if constexpr (s == last)
                    return Lanes::load (scratch.pairs + 4 * m);
                else
                    return Lanes::pairOf (from[m << 1], from[(m << 1) + 1]);
            };
            withConstant<maxPath> (path.length, [&] (auto sections) noexcept
                        { runPath<decltype (sections)::value> (path, count << s, input, [&] (int m, Lanes y) noexcept
                                                               {
                    dst[m] = Lanes::lowHalf ((delay + y) * half);
                    delay = Lanes::highHalf (y); }); });
            path.saveTo (stages[s].down);
            stages[s].delayDown = delay; });

        if (useDelay)
            for (int i = 0; i < count; ++i)
                out[i] = fractionalDelay (out[i]);
    }

    // The Thiran allpass that makes the latency whole.
    Lanes fractionalDelay (Lanes x) noexcept
    {
        history[writeIndex] = x;
        const auto value1 = history[(writeIndex - delayInt) & (historySize - 1)];
        const auto value2 = history[(writeIndex - delayInt - 1) & (historySize - 1)];
        const auto y = delayFrac == 0 ? value1 : value2 + (value1 - thiranState) * Lanes::fill (alpha);
        thiranState = y;
        writeIndex = (writeIndex + 1) & (historySize - 1);
        return y;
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
