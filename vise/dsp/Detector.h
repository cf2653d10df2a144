#pragma once

#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/FastMath.h"
#include "vise/dsp/Quad.h"
#include "vise/dsp/SidechainFilter.h"
#include "vise/dsp/StyleTraits.h"

#include <algorithm>

namespace vise
{
/** The detector's running state per channel. holdCount is shared with Opto's release hold,
    which never runs together with the peak hold, so a style change carries it over. */
struct DetectorState
{
    SidechainFilter filter;
    float meanSquare[2] {}, heldPeak[2] {};
    int holdCount[2] {};
};

/** What the detector listens to and how it measures: the sidechain high-pass, the mean square
    (kept warm in every style), and the RMS, held-peak or plain peak level. Set up once per
    block; `Lanes` runs both channels side by side with the state in registers. */
struct Detector
{
    /** The mean square's time constant while the style measures peaks: its value is only carried
        into the next style. */
    static constexpr float idleMeanSquareMs = 20.0f;

    bool useSidechain = false, silentSidechain = false, feedback = false;
    bool rms = false, hold = false;
    float meanSquareCoef = 0.0f;
    int holdSamples = 1;

    /** The detector of this style and source; coefficient (ms) is the engine's time-constant conversion. */
    template <typename Coefficient>
    static Detector forBlock (const EngineSettings& s, const StyleTraits& traits, bool haveSidechain, int holdSamples, Coefficient&& coefficient) noexcept
    {
        Detector d;
        d.useSidechain = s.externalSc && haveSidechain;
        d.silentSidechain = s.externalSc && ! haveSidechain;
        d.feedback = traits.feedback && ! s.externalSc;
        d.rms = traits.rmsWindowMs > 0.0f;
        d.hold = traits.peakHold;
        const auto rmsCoef = coefficient (traits.rmsWindowMs);
        d.meanSquareCoef = rmsCoef > 0.0f ? rmsCoef : coefficient (idleMeanSquareMs);
        d.holdSamples = holdSamples;
        return d;
    }

    /** The level in dB of what `Lanes::step` stored: a linear level, or twice the mean square. */
    float toDb (float measured) const noexcept
    {
        return rms ? fastmath::powerToDb (measured) : fastmath::gainToDb (measured);
    }

    /** toDb in place over a span, the choice made once so that the loop vectorises. */
    void toDb (float* measured, int count) const noexcept
    {
        if (rms)
            for (int k = 0; k < count; ++k)
                measured[k] = fastmath::powerToDb (measured[k]);
        else
            for (int k = 0; k < count; ++k)
                measured[k] = fastmath::gainToDb (measured[k]);
    }

    /** The input of channel j at sample i: silence, the engine's previous output (feedback),
        the sidechain or the main input before the lookahead delay. */
    VISE_FORCE_INLINE float sampleSource (const BlockBuffers& buf, const float* previousOutput, int i, int j) const noexcept
    {
        if (silentSidechain)
            return 0.0f;
        if (feedback)
            return previousOutput[j];
        if (useSidechain)
            return i < buf.scSamples ? buf.sc[j][i] : 0.0f;
        return buf.io[j][i];
    }

    /** The inputs of a feed-forward span: the main input in place, or the sidechain copied into
        scSpan (zeros past its end). */
    template <int n>
    void spanSource (const BlockBuffers& buf, int start, int count, float (*scSpan)[engineChunk], const float** src) const noexcept
    {
        src[0] = buf.io[0] + start;
        src[1] = buf.io[1] + start;
        if (silentSidechain || useSidechain)
        {
            const auto available = silentSidechain ? 0 : std::clamp (buf.scSamples - start, 0, count);
            for (int j = 0; j < n; ++j)
            {
                auto* span = scSpan[j];
                if (available > 0)
                    std::copy (buf.sc[j] + start, buf.sc[j] + start + available, span);
                std::fill (span + available, span + count, 0.0f);
                src[j] = span;
            }
        }
    }

    /** Both channels in the lanes of one register, with the same arithmetic in the same order as
        one channel at a time. A mono span runs its channel in both lanes and keeps the first. */
    template <bool isRms, bool isHold>
    struct Lanes
    {
        SidechainFilter::Step<Quad> highPass;
        Quad coefficient, holdLength;
        Quad ic1, ic2, ms, peak, held;
        int last;

        Lanes (const Detector& d, const DetectorState& st, int numChannels) noexcept
        {
            const auto& f = st.filter;
            highPass = f.step<Quad> ([] (float v) noexcept
                                     { return Quad::fill (v); });
            coefficient = Quad::fill (d.meanSquareCoef);
            holdLength = Quad::fill (static_cast<float> (d.holdSamples));
            last = numChannels > 1 ? 1 : 0;
            ic1 = Quad::of (f.ic1eq[0], f.ic1eq[last]);
            ic2 = Quad::of (f.ic2eq[0], f.ic2eq[last]);
            ms = Quad::of (st.meanSquare[0], st.meanSquare[last]);
            peak = Quad::of (st.heldPeak[0], st.heldPeak[last]);
            held = Quad::of (static_cast<float> (st.holdCount[0]), static_cast<float> (st.holdCount[last]));
        }

        /** Sample k of src into levels: the linear level, or twice the mean square for RMS (a sine
            then reads at its peak value). */
        void step (const float* const* src, float (*levels)[engineChunk], int k) noexcept VISE_INLINE_LAMBDA
        {
            const auto two = Quad::fill (2.0f);
            const auto x = Quad::load (src[0] + k, src[last] + k);
            const auto hp = highPass (x, ic1, ic2);
            const auto hp2 = hp * hp;
            ms = (ms - hp2) * coefficient + hp2;

            if constexpr (isRms)
            {
                (two * ms).store (levels[0] + k, levels[1] + k);
            }
            else
            {
                const auto level = abs (hp);
                if constexpr (isHold)
                {
                    // A new peak, or the end of the hold, restarts it; either way the level is
                    // the held value.
                    const auto one = Quad::fill (1.0f);
                    const auto restart = greaterEqual (level, peak) | less (held, one);
                    peak = select (restart, level, peak);
                    held = select (restart, holdLength, held - one);
                    peak.store (levels[0] + k, levels[1] + k);
                }
                else
                {
                    level.store (levels[0] + k, levels[1] + k);
                }
            }
        }

        void save (DetectorState& st, int numChannels) const noexcept
        {
            float lanes[5][2];
            ic1.store (&lanes[0][0], &lanes[0][1]);
            ic2.store (&lanes[1][0], &lanes[1][1]);
            ms.store (&lanes[2][0], &lanes[2][1]);
            peak.store (&lanes[3][0], &lanes[3][1]);
            held.store (&lanes[4][0], &lanes[4][1]);
            for (int j = 0; j < numChannels; ++j)
            {
                st.filter.ic1eq[j] = lanes[0][j];
                st.filter.ic2eq[j] = lanes[1][j];
                st.meanSquare[j] = lanes[2][j];
                if constexpr (isHold)
                {
                    st.heldPeak[j] = lanes[3][j];
                    st.holdCount[j] = static_cast<int> (lanes[4][j]);
                }
            }
        }
    };

    /** Loads the lanes that suit the style from st, hands them to f, and saves them back. */
    template <int n, typename F>
    VISE_FORCE_INLINE void run (DetectorState& st, F&& f) const noexcept
    {
        auto go = [&] (auto lanes) noexcept VISE_INLINE_LAMBDA
        {
            f (lanes);
            lanes.save (st, n);
        };
        if (rms)
            go (Lanes<true, false> (*this, st, n));
        else if (hold)
            go (Lanes<false, true> (*this, st, n));
        else
            go (Lanes<false, false> (*this, st, n));
    }

    /** Levels (not yet in dB) of `count` samples from `start`. */
    template <int n>
    VISE_FORCE_INLINE void span (const BlockBuffers& buf, DetectorState& st, int start, int count, float (*levels)[engineChunk], float (*scSpan)[engineChunk]) const noexcept
    {
        const float* src[2];
        spanSource<n> (buf, start, count, scSpan, src);
        run<n> (st, [&] (auto& lanes) noexcept VISE_INLINE_LAMBDA
                {
            for (int k = 0; k < count; ++k)
                lanes.step (src, levels, k); });
    }
};
} // namespace vise
