#pragma once

#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/EngineSmoother.h"
#include "vise/dsp/FastMath.h"
#include "vise/dsp/StyleTraits.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vise
{
/** The ballistics' running state per channel, in dB of gain reduction (positive). */
struct BallisticsState
{
    float envelope[2] {}, slowEnvelope[2] {}, gainReduction[2] {};
    int punchHold[2] {}, rearmCount[2] {};
    bool armed[2] { true, true };
    float longCompression = 0.0f, lastTargetGr = 0.0f;
    /** Vintage: the envelope through the two stages that band-limit it (stage, channel); the
        second is what is applied. Zero while another style runs (bandLimiting false). */
    float bandLimited[2][2] {};
    bool bandLimiting = false;
};

/** Turns target reductions into applied reductions, one sample at a time: the plain attack and
    release, Punch's hold-then-clamp, Opto's held two-stage release and auto release, with the
    release stretched after long compression. One step serves the per-sample and the span paths. */
class Ballistics
{
public:
    // Auto release: a fast stage for short peaks, a slow one that charges during long compression.
    static constexpr float autoFastMs = 50.0f, autoRiseMs = 400.0f, autoSlowMs = 1000.0f;
    // Program dependence: how fast long compression is recognised and forgotten.
    static constexpr float longRiseMs = 1500.0f, longFallMs = 3000.0f;
    /** Targets above this count as compressing, for program dependence and re-arming. */
    static constexpr float compressingDb = 1.0f;
    // Punch: a jump of more than this out of an envelope below compressingDb triggers the hold,
    // after which the attack clamps with a quarter of the attack time.
    static constexpr float punchJumpDb = 3.0f, punchClampScale = 0.25f;
    /** Punch with auto release lets the slow stage go within about a millisecond during its hold. */
    static constexpr float punchSlowCollapseMs = 1.0f;
    // Opto: its slow stage charges with a one-second time constant and releases over m seconds;
    // half of it lingers.
    static constexpr float optoSlowMs = 1000.0f, optoLinger = 0.5f;
    /** Vintage's fast feedback attack never goes below this. */
    static constexpr float vintageMinAttackMs = 0.1f;
    /** Vintage's envelope passes two one-pole stages of this time constant before it is applied.
        Its fast detector reads the samples' magnitudes, whose pattern on a high tone folds back
        below the tone (a 15 kHz tone at 44.1 kHz: the sixth harmonic of its magnitude at 1.8 kHz);
        applied as it moves, the gain would put that beside the tone (16.8 and 13.2 kHz). */
    static constexpr float vintageBandLimitMs = 0.25f;
    /** ...which hold back only its smallest movements, the ripple: a stage goes faster by its
        own speed for every this much it lags behind, so a movement of a tenth of a dB passes at
        once and an attack is not slowed (a linear stage let a hit through 3.7 dB louder). */
    static constexpr float vintageBandLimitDoublingDb = 0.01f;
    /** The smoothed attack knob never goes below this. */
    static constexpr float minAttackMs = 0.001f;

    /** A time constant in ms as a one-pole coefficient at fs; 0 for non-positive times. */
    static float coefficient (float ms, float fs) noexcept { return ms > 0.0f ? std::exp (-1.0f / (ms * 0.001f * fs)) : 0.0f; }

    void prepare (double sampleRate, int newHoldSamples, int rampLength, float attack) noexcept
    {
        fs = static_cast<float> (sampleRate);
        holdSamples = newHoldSamples;
        attackMs.reset (rampLength, std::max (attack, minAttackMs));
        coefficientsFor.reset();
    }

    /** The block's coefficients (the attack smoother jumps with snap). Each is a function of
        the style, the rate and its knob alone, so it is worked out again only when they move. */
    void setup (const EngineSettings& s, const StyleTraits& style, bool snap) noexcept
    {
        const auto attackTarget = std::max (s.attack, minAttackMs);
        if (snap)
            attackMs.jumpTo (attackTarget);
        else
            attackMs.setTarget (attackTarget);

        const auto styleMoved = ! coefficientsFor.has_value() || *coefficientsFor != style;
        traits = style;
        coefficientsFor = style;
        if (styleMoved || attackMs.current != attackApplied)
            setAttack (attackMs.current);

        autoRelease = s.autoRelease;
        optoPath = traits.optoRelease && ! s.autoRelease;
        const auto newReleaseEff = traits.releaseScale * s.release;
        // The stretched release coefficients it caches stay right while the release does.
        if (styleMoved || newReleaseEff != releaseEff)
            release = {};
        releaseEff = newReleaseEff;
        if (styleMoved)
            setStyleCoefficients();
    }

    /** Switching auto release raises each envelope to the applied reduction, so the gain does not jump. */
    static void continueAfterReleaseModeChange (BallisticsState& s) noexcept
    {
        for (int j = 0; j < 2; ++j)
        {
            s.envelope[j] = std::max (s.envelope[j], s.gainReduction[j]);
            s.slowEnvelope[j] = 0.0f;
        }
    }

    /** Only the plain and Punch paths without auto release, at a steady attack: `step<n, false>` suffices. */
    bool plainOnly() const noexcept { return ! optoPath && ! autoRelease && ! attackMs.isRamping(); }

    /** Every envelope within `limitDb` of no reduction, the attack steady and Punch re-armed on
        the first n channels: silence keeps them so. */
    bool isSettled (const BallisticsState& s, int n, float limitDb) const noexcept
    {
        if (attackMs.isRamping() || s.lastTargetGr > limitDb)
            return false;
        for (int j = 0; j < n; ++j)
            if (s.envelope[j] > limitDb || s.slowEnvelope[j] > limitDb || s.gainReduction[j] > limitDb || s.punchHold[j] != 0 || ! s.armed[j]
                || s.bandLimited[0][j] > limitDb || s.bandLimited[1][j] > limitDb)
                return false;
        return true;
    }

    /** Puts a settled state exactly at rest: silence then keeps it there. */
    static void settle (BallisticsState& s) noexcept
    {
        for (int j = 0; j < 2; ++j)
            s.envelope[j] = s.slowEnvelope[j] = s.gainReduction[j] = s.bandLimited[0][j] = s.bandLimited[1][j] = 0.0f;
        s.lastTargetGr = 0.0f;
    }

    /** What `samples` of silence do to a settled state: only the memory of long compression fades. */
    void rest (BallisticsState& s, int samples) const noexcept
    {
        for (int i = 0; i < samples && s.longCompression != 0.0f; ++i)
            s.longCompression = s.longCompression * longDownCoef;
    }

    /** Vintage after another style starts its band-limiting stages at the envelope, so the gain
        does not jump; another style after Vintage clears them. Call after setup. */
    void continueBandLimit (BallisticsState& s) const noexcept
    {
        if (s.bandLimiting == bandLimit)
            return;
        for (auto& stage : s.bandLimited)
            for (int j = 0; j < 2; ++j)
                stage[j] = bandLimit ? s.envelope[j] : 0.0f;
        s.bandLimiting = bandLimit;
    }

    /** The envelope as applied, which drives the grit: band-limited in Vintage. */
    template <typename State>
    const float* appliedEnvelope (const State& s) const noexcept
    {
        return bandLimit ? s.bandLimited[1] : s.envelope;
    }

    const EngineSmoother& getAttackSmoother() const noexcept { return attackMs; }
    void setAttackSmoother (const EngineSmoother& other) noexcept { attackMs = other; }

    /** One sample of every channel, from the targets at k to the reductions at k; returns the
        sample's smallest gain in dB. holdCount is Opto's hold counter. Without allPaths only the
        plain and Punch paths without auto release can run, and the attack does not ramp. */
    template <int n, bool allPaths, typename State>
    VISE_FORCE_INLINE float step (State& s, int* holdCount, const float (*T)[engineChunk], float (*grs)[engineChunk], int k) noexcept
    {
        if constexpr (allPaths)
            if (attackMs.isRamping())
                setAttack (attackMs.next());

        const auto m = programDependence (s.longCompression, s.lastTargetGr);
        const bool useAutoRelease = allPaths && autoRelease;
        const bool useOpto = allPaths && optoPath;
        float sampleTarget = 0.0f, sampleGainDb = 0.0f;

        for (int j = 0; j < n; ++j)
        {
            const auto t = T[j][k];
            sampleTarget = std::max (sampleTarget, t);

            if (t < compressingDb)
                s.rearmCount[j] = std::min (holdSamples, s.rearmCount[j] + 1);
            else
                s.rearmCount[j] = 0;
            if (s.rearmCount[j] >= holdSamples)
                s.armed[j] = true;

            if (! traits.punch)
                s.punchHold[j] = 0;
            if (! useAutoRelease && ! useOpto)
                s.slowEnvelope[j] = 0.0f;

            auto& env = s.envelope[j];
            auto& slow = s.slowEnvelope[j];
            float gr = env;

            if (traits.punch)
            {
                punchEnvelope (t, env, s.punchHold[j], s.armed[j], useAutoRelease ? autoFastCoef : release.coef);
                gr = env;
                if (useAutoRelease)
                {
                    if (s.punchHold[j] > 0)
                        slow = slow * oneMsCoef;
                    else
                        slowStage (env, slow);
                    gr = std::max (env, slow);
                }
            }
            else if (useOpto)
            {
                gr = optoEnvelope (m, t, env, slow, holdCount[j]);
            }
            else if (useAutoRelease)
            {
                env = follow (env, t, t > env ? attackCoef : autoFastCoef);
                slowStage (env, slow);
                gr = std::max (applied<allPaths> (s, j), slow);
            }
            else
            {
                env = follow (env, t, t > env ? attackCoef : release.coef);
                gr = applied<allPaths> (s, j);
            }

            s.gainReduction[j] = gr;
            grs[j][k] = gr;
            sampleGainDb = std::min (sampleGainDb, -gr);
        }

        s.lastTargetGr = sampleTarget;
        return sampleGainDb;
    }

private:
    // The one-pole step y towards x with coefficient c.
    static float follow (float y, float x, float c) noexcept { return (y - x) * c + x; }

    // Channel j's envelope as it is applied: in Vintage through its two band-limiting stages
    // (Vintage takes the per-sample path, with allPaths).
    template <bool allPaths, typename State>
    VISE_FORCE_INLINE float applied (State& s, int j) const noexcept
    {
        if (! allPaths || ! bandLimit)
            return s.envelope[j];
        auto& stage = s.bandLimited;
        const auto toward = [this] (float y, float x) noexcept
        {
            const auto a = std::min (1.0f, bandLimitStep + bandLimitSense * std::abs (x - y));
            return y + a * (x - y);
        };
        stage[0][j] = toward (stage[0][j], s.envelope[j]);
        stage[1][j] = toward (stage[1][j], stage[0][j]);
        return stage[1][j];
    }

    static float fastCoefficient (float ms, float fs) noexcept
    {
        return ms > 0.0f ? fastmath::exp (-1.0f / (ms * 0.001f * fs)) : 0.0f;
    }

    void setStyleCoefficients() noexcept
    {
        autoFastCoef = coefficient (autoFastMs * traits.releaseScale, fs);
        riseCoef = coefficient (autoRiseMs, fs);
        autoSlowCoef = coefficient (autoSlowMs * traits.releaseScale, fs);
        longUpCoef = coefficient (longRiseMs, fs);
        longDownCoef = coefficient (longFallMs, fs);
        oneMsCoef = coefficient (punchSlowCollapseMs, fs);
        oneSecondCoef = coefficient (optoSlowMs, fs);
        bandLimit = fastFeedback();
        bandLimitStep = 1.0f - coefficient (vintageBandLimitMs, fs);
        bandLimitSense = bandLimitStep / vintageBandLimitDoublingDb;
    }

    // Vintage: a feedback design with grit, whose attack is scaled far down.
    bool fastFeedback() const noexcept { return traits.feedback && traits.grit > 0.0f; }

    void setAttack (float a) noexcept
    {
        attackApplied = a;
        auto attackEff = traits.attackScale * a;
        if (fastFeedback())
            attackEff = std::max (vintageMinAttackMs, attackEff);
        attackCoef = coefficient (attackEff, fs);
        punchClampCoef = coefficient (punchClampScale * a, fs);
        punchHoldSamples = static_cast<int> (std::lround (a * 0.001f * fs));
    }

    // Long compression stretches the release; returns the stretch factor m of this sample.
    VISE_FORCE_INLINE float programDependence (float& longCompression, float lastTargetGr) noexcept
    {
        if (lastTargetGr > compressingDb)
            longCompression = (longCompression - 1.0f) * longUpCoef + 1.0f;
        else
            longCompression = longCompression * longDownCoef;
        const auto m = 1.0f + 2.0f * traits.programDependence * longCompression;
        if (m != release.lastM)
        {
            release.coef = fastCoefficient (m * releaseEff, fs);
            release.lastM = m;
        }
        return m;
    }

    // The slow stage of auto release: it charges in 400 ms and lets go in about a second.
    VISE_FORCE_INLINE void slowStage (float env, float& slow) const noexcept
    {
        slow = follow (slow, env, env > slow ? riseCoef : autoSlowCoef);
    }

    // Hold-then-clamp attack: a jump out of near silence is let through for the attack time.
    VISE_FORCE_INLINE void punchEnvelope (float t, float& env, int& punchHold, bool& armed, float releaseCoef) const noexcept
    {
        if (armed && punchHold == 0 && env < compressingDb && t > env + punchJumpDb)
        {
            punchHold = punchHoldSamples;
            armed = false;
        }

        float c;
        if (t > env)
        {
            if (punchHold > 0)
            {
                c = 1.0f;
                --punchHold;
            }
            else
            {
                c = punchClampCoef;
            }
        }
        else
        {
            c = releaseCoef;
            if (punchHold > 0)
                --punchHold;
        }
        env = follow (env, t, c);
    }

    // Opto: the reduction is held after it stops rising, and part of a long one lingers in the
    // slow stage.
    VISE_FORCE_INLINE float optoEnvelope (float m, float t, float& env, float& slow, int& holdCount) noexcept
    {
        float c;
        if (t >= env)
        {
            c = attackCoef;
            holdCount = holdSamples;
        }
        else if (holdCount > 0)
        {
            --holdCount;
            c = 1.0f;
        }
        else
        {
            c = release.coef;
        }
        env = follow (env, t, c);

        float cs;
        if (env > slow)
        {
            cs = oneSecondCoef;
        }
        else
        {
            if (m != release.lastSlowM)
            {
                release.optoSlowCoef = fastCoefficient (m * optoSlowMs, fs);
                release.lastSlowM = m;
            }
            cs = release.optoSlowCoef;
        }
        slow = follow (slow, env, cs);
        return std::max (optoLinger * slow, env);
    }

    // The release coefficients of the last stretch factor, recomputed only when it moves.
    struct Release
    {
        float lastM = -1.0f, coef = 0.0f, lastSlowM = -1.0f, optoSlowCoef = 0.0f;
    };

    StyleTraits traits;
    /** The style the coefficients were worked out for (none before the first block). */
    std::optional<StyleTraits> coefficientsFor;
    float fs = 44100.0f;
    int holdSamples = 1;
    EngineSmoother attackMs { 10.0f, 10.0f, 0, 0.0f, 0, true };
    bool autoRelease = false, optoPath = false;
    float attackCoef = 0.0f, attackApplied = 0.0f, releaseEff = 0.0f;
    float autoFastCoef = 0.0f, riseCoef = 0.0f, autoSlowCoef = 0.0f;
    float longUpCoef = 0.0f, longDownCoef = 0.0f;
    float punchClampCoef = 0.0f;
    int punchHoldSamples = 0;
    float oneMsCoef = 0.0f, oneSecondCoef = 0.0f;
    bool bandLimit = false;
    float bandLimitStep = 0.0f, bandLimitSense = 0.0f;
    Release release;
};
} // namespace vise
