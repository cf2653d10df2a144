#include "vise/dsp/CompressorEngine.h"

#include "vise/dsp/FastMath.h"
#include "vise/dsp/LanePair.h"
#include "vise/dsp/MeterFeed.h"
#include "vise/dsp/StaticCurve.h"

#include <algorithm>

namespace vise
{
struct CompressorEngine::Block
{
    StyleTraits traits;
    float fs = 44100.0f;
    bool useSidechain = false, silentSidechain = false, feedback = false;
    bool autoRelease = false, optoPath = false;
    float slope = 0.0f, knee = 0.0f, threshold = 0.0f, range = 0.0f;
    float attackCoef = 0.0f, releaseEff = 0.0f;
    float autoFastCoef = 0.0f, riseCoef = 0.0f, autoSlowCoef = 0.0f;
    float meanSquareCoef = 0.0f, longUpCoef = 0.0f, longDownCoef = 0.0f;
    float punchClampCoef = 0.0f;
    int punchHoldSamples = 0;
    float oneMsCoef = 0.0f, oneSecondCoef = 0.0f;
    float linkAmount = 0.0f;
    int numSamples = 0, numChannels = 0;
};

// The per-sample stages are lambdas used on two paths; inlined, they share registers with the loop.
#if defined(__GNUC__)
    #define VISE_INLINE_LAMBDA __attribute__ ((always_inline))
#else
    #define VISE_INLINE_LAMBDA
#endif

namespace
{
    // Time constant in ms to one-pole coefficient; 0 for non-positive times.
    float coef (float ms, float fs) noexcept
    {
        return ms > 0.0f ? std::exp (-1.0f / (ms * 0.001f * fs)) : 0.0f;
    }

    float fastCoef (float ms, float fs) noexcept
    {
        return ms > 0.0f ? fastmath::exp (-1.0f / (ms * 0.001f * fs)) : 0.0f;
    }

    // kneeGain without branches (same arithmetic), so loops over it vectorise.
    inline float kneeGainFlat (float over, float slope, float knee, float twoKnee, float range) noexcept
    {
        const auto halfKnee = 0.5f * knee;
        const auto d = over + halfKnee;
        const auto curved = -slope * d * d / twoKnee;
        const auto straight = -slope * over;
        const bool inKnee = (knee > 0.0f) & (over <= halfKnee) & (over >= -halfKnee);
        const auto g = inKnee ? curved : (over > 0.0f ? straight : 0.0f);
        return g > -range ? g : -range;
    }

    struct DetectorState
    {
        SidechainFilter& filter;
        float* meanSquare;
        float* heldPeak;
        int* holdCount;
        float meanSquareCoef;
        int holdSamples;
    };

    // The detector with both channels side by side and its state in registers: the same
    // arithmetic, in the same order, as one sample at a time. A mono span runs its channel in both
    // lanes and keeps the first.
    template <bool rms, bool hold>
    struct DetectorLanes
    {
        LanePair a1, a2, a3, m0, m1, m2, coefficient, holdLength;
        LanePair ic1, ic2, ms, peak, held;
        int last;

        DetectorLanes (const DetectorState& st, int numChannels) noexcept
        {
            const auto& f = st.filter;
            a1 = LanePair::fill (f.a1);
            a2 = LanePair::fill (f.a2);
            a3 = LanePair::fill (f.a3);
            m0 = LanePair::fill (f.m0);
            m1 = LanePair::fill (f.m1);
            m2 = LanePair::fill (f.m2);
            coefficient = LanePair::fill (st.meanSquareCoef);
            holdLength = LanePair::fill (static_cast<float> (st.holdSamples));
            last = numChannels > 1 ? 1 : 0;
            ic1 = LanePair::of (f.ic1eq[0], f.ic1eq[last]);
            ic2 = LanePair::of (f.ic2eq[0], f.ic2eq[last]);
            ms = LanePair::of (st.meanSquare[0], st.meanSquare[last]);
            peak = LanePair::of (st.heldPeak[0], st.heldPeak[last]);
            held = LanePair::of (static_cast<float> (st.holdCount[0]), static_cast<float> (st.holdCount[last]));
        }

        // Sample k of src into levels: the linear level, or twice the mean square for RMS (a sine
        // then reads at its peak value).
        void step (const float* const* src, float (*levels)[64], int k) noexcept VISE_INLINE_LAMBDA
        {
            const auto two = LanePair::fill (2.0f);
            const auto x = LanePair::load (src[0] + k, src[last] + k);
            const auto d = x - ic2;
            const auto band = a1 * ic1 + a2 * d;
            const auto low = ic2 + a2 * ic1 + a3 * d;
            ic1 = two * band - ic1;
            ic2 = two * low - ic2;
            const auto hp = m0 * x + m1 * band + m2 * low;
            const auto hp2 = hp * hp;
            ms = (ms - hp2) * coefficient + hp2;

            if constexpr (rms)
            {
                (two * ms).store (levels[0] + k, levels[1] + k);
            }
            else
            {
                const auto level = abs (hp);
                if constexpr (hold)
                {
                    // A new peak, or the end of the hold, restarts it; either way the level is
                    // the held value.
                    const auto one = LanePair::fill (1.0f);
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

        void save (const DetectorState& st, int numChannels) const noexcept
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
                if constexpr (hold)
                {
                    st.heldPeak[j] = lanes[3][j];
                    st.holdCount[j] = static_cast<int> (lanes[4][j]);
                }
            }
        }
    };

    // Calls f with the detector that suits the style.
    template <typename F>
    void withDetector (bool rms, bool hold, const DetectorState& st, int numChannels, F&& f) noexcept
    {
        if (rms)
            f (DetectorLanes<true, false> (st, numChannels));
        else if (hold)
            f (DetectorLanes<false, true> (st, numChannels));
        else
            f (DetectorLanes<false, false> (st, numChannels));
    }

    // Linking and the gain computer for one channel: the target reduction in dB.
    inline float targetGr (float levelDb, float maxLevelDb, float linkAmount, float threshold, float slope, float knee,
                           float twoKnee, float range) noexcept
    {
        const auto linked = (1.0f - linkAmount) * levelDb + linkAmount * maxLevelDb;
        return -kneeGainFlat (linked - threshold, slope, knee, twoKnee, range);
    }

    // targetGr over a span, without branches so that it vectorises.
    void targetSpan (const float (*levelDb)[64], float (*T)[64], int numChannels, int count, float linkAmount,
                     float threshold, float slope, float knee, float twoKnee, float range) noexcept
    {
        if (numChannels > 1)
        {
            for (int k = 0; k < count; ++k)
            {
                const auto maxLevelDb = std::max (levelDb[0][k], levelDb[1][k]);
                T[0][k] = targetGr (levelDb[0][k], maxLevelDb, linkAmount, threshold, slope, knee, twoKnee, range);
                T[1][k] = targetGr (levelDb[1][k], maxLevelDb, linkAmount, threshold, slope, knee, twoKnee, range);
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
                T[0][k] = targetGr (levelDb[0][k], levelDb[0][k], linkAmount, threshold, slope, knee, twoKnee, range);
        }
    }

    int lookaheadSamples (float lookaheadMs, float fs, int length) noexcept
    {
        const auto l = static_cast<long> (std::lrint (lookaheadMs * 0.001f * fs));
        return static_cast<int> (std::clamp (l, 0L, static_cast<long> (length - 1)));
    }
} // namespace

void CompressorEngine::prepare (double newSampleRate, const EngineSettings& settings)
{
    sampleRate = newSampleRate;
    const auto fs = static_cast<float> (newSampleRate);

    const auto minimum = static_cast<int> (std::ceil (0.02 * newSampleRate)) + 1;
    auto length = 1;
    while (length <= minimum)
        length <<= 1;
    lookaheadDelay.setSize (2, length);

    gritStage.prepare (newSampleRate);
    gritStage.select (2);
    gritStage.setShape (0.35f, 1.7f);
    gritStage.setDrive (std::pow (10.0f, 0.3f));
    gritStage.setBias (0.15f);
    gritActive = styleTraits (settings.style).grit > 0.0f;

    colourStage.prepare (newSampleRate);
    colourStage.select (3);
    colourStage.setShape (0.0f, 1.0f);
    colourStage.setDrive (std::pow (10.0f, 0.3f));
    colourStage.setBias (0.35f);
    colourActive = false;
    pendingCount = 0;

    holdSamples = std::max (1, static_cast<int> (std::lround (0.01 * newSampleRate)));

    const auto lookahead = lookaheadSamples (settings.lookahead, fs, length);
    lookaheadDelay.setDelayNow (lookahead);
    latencySamples = lookahead + colourStage.getLatency();

    const auto ramp = static_cast<int> (std::floor (0.05 * newSampleRate));
    makeupGain.reset (ramp, makeupGain.target);
    mix.reset (ramp, mix.target);
    colour.reset (ramp, colour.target);
    attackMs.reset (ramp, std::max (settings.attack, 0.001f));

    live.filter.prepare (newSampleRate);
}

void CompressorEngine::clearState() noexcept
{
    live.filter.resetFilter();
    for (int j = 0; j < 2; ++j)
    {
        live.meanSquare[j] = live.envelope[j] = live.slowEnvelope[j] = live.previousOutput[j] = 0.0f;
        live.heldPeak[j] = 0.0f;
        live.holdCount[j] = live.punchHold[j] = live.rearmCount[j] = 0;
        live.gainReduction[j] = 0.0f;
        live.armed[j] = true;
    }
    live.longCompression = live.lastTargetGr = 0.0f;
}

void CompressorEngine::reset() noexcept
{
    lookaheadDelay.clear();
    gritStage.reset();
    colourStage.reset();
    colourActive = false;
    pendingCount = 0;
    clearState();
}

void CompressorEngine::copyStateFrom (const CompressorEngine& o) noexcept
{
    lookaheadDelay = o.lookaheadDelay;
    live = o.live;
    latencySamples = o.latencySamples;
    autoReleaseSeen = o.autoReleaseSeen;
    autoMakeupDb = o.autoMakeupDb;
    makeupGain = o.makeupGain;
    mix = o.mix;
    colour = o.colour;
    attackMs = o.attackMs;
    colourStage.copyRingFrom (o.colourStage);

    gritStage.reset();
    gritActive = false;
    colourStage.resetFilters();
    colourActive = false;
    pendingCount = 0;
}

void CompressorEngine::setAttackCoefficients (Block& b, float a) const noexcept
{
    auto attackEff = b.traits.attackScale * a;
    if (b.traits.feedback && b.traits.grit > 0.0f)
        attackEff = std::max (0.1f, attackEff);
    b.attackCoef = coef (attackEff, b.fs);
    b.punchClampCoef = coef (0.25f * a, b.fs);
    b.punchHoldSamples = static_cast<int> (std::lround (a * 0.001f * b.fs));
}

void CompressorEngine::process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain,
                                const EngineSettings& s, bool snap, MeterFeed* meter) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    Block b;
    b.fs = static_cast<float> (sampleRate);
    b.numChannels = std::min (main.getNumChannels(), 2);
    b.numSamples = main.getNumSamples();

    // 1-4: style, detector source, slope, knee.
    b.traits = styleTraits (s.style);
    const auto& traits = b.traits;
    const auto haveSidechain = sidechain != nullptr && sidechain->getNumChannels() > 0;
    b.useSidechain = s.externalSc && haveSidechain;
    b.silentSidechain = s.externalSc && ! haveSidechain;
    b.feedback = traits.feedback && ! s.externalSc;
    const auto ratio = std::max (1.0f, s.ratio);
    b.slope = b.feedback ? std::min (40.0f, ratio - 1.0f) : 1.0f - 1.0f / ratio;
    b.knee = std::max (traits.minKnee, s.knee);
    b.threshold = s.threshold;
    b.range = s.range;

    // 5: lookahead.
    const auto lookahead = lookaheadSamples (s.lookahead, b.fs, lookaheadDelay.getLength());
    const auto pending = lookaheadDelay.getPendingDelay();
    if (lookahead != (pending >= 0 ? pending : lookaheadDelay.getDelay()))
    {
        if (snap)
            lookaheadDelay.setDelayNow (lookahead);
        else
            lookaheadDelay.setDelay (lookahead, static_cast<int> (std::lround (0.01 * sampleRate)));
    }
    else if (snap && lookaheadDelay.isFading())
    {
        lookaheadDelay.setDelayNow (lookahead);
    }

    // 6-8: grit, latency, sidechain filter.
    if ((traits.grit > 0.0f) != gritActive)
    {
        gritActive = traits.grit > 0.0f;
        gritStage.reset();
    }
    latencySamples = lookahead + colourStage.getLatency();
    if (s.scHighPass != live.filter.cachedCutoff)
        live.filter.setCutoff (s.scHighPass);

    // 9-10, 15: attack.
    const auto attackTarget = std::max (s.attack, 0.001f);
    if (snap)
        attackMs.jumpTo (attackTarget);
    else
        attackMs.setTarget (attackTarget);
    setAttackCoefficients (b, attackMs.current);

    // 11-14, 16: release and the other time constants.
    b.autoRelease = s.autoRelease;
    b.optoPath = traits.optoRelease && ! s.autoRelease;
    b.releaseEff = traits.releaseScale * s.release;
    if (s.autoRelease != autoReleaseSeen)
    {
        for (int j = 0; j < 2; ++j)
        {
            live.envelope[j] = std::max (live.envelope[j], live.gainReduction[j]);
            live.slowEnvelope[j] = 0.0f;
        }
        autoReleaseSeen = s.autoRelease;
    }
    b.autoFastCoef = coef (50.0f * traits.releaseScale, b.fs);
    b.riseCoef = coef (400.0f, b.fs);
    b.autoSlowCoef = coef (1000.0f * traits.releaseScale, b.fs);
    const auto rmsCoef = coef (traits.rmsWindowMs, b.fs);
    b.meanSquareCoef = rmsCoef > 0.0f ? rmsCoef : coef (20.0f, b.fs);
    b.longUpCoef = coef (1500.0f, b.fs);
    b.longDownCoef = coef (3000.0f, b.fs);
    b.oneMsCoef = coef (1.0f, b.fs);
    b.oneSecondCoef = coef (1000.0f, b.fs);
    b.linkAmount = s.link / 100.0f;

    // 18: grit shape.
    if (gritActive)
        gritStage.setShape (traits.grit, 2.0f * traits.grit + 1.0f);

    // 19-20: makeup, mix, colour targets.
    autoMakeupDb = s.externalSc ? 0.0f : std::clamp (-12.0f - staticCurve (s, -12.0f), 0.0f, 24.0f);
    const auto makeupTarget = std::pow (10.0f, ((s.autoMakeup ? autoMakeupDb : 0.0f) + s.makeup) / 20.0f);
    const auto mixTarget = s.mix / 100.0f;
    const auto c = std::clamp (s.color / 100.0f, 0.0f, 1.0f);
    const auto colourTarget = c + (1.0f - c) * traits.baseColour;
    if (snap)
    {
        makeupGain.jumpTo (makeupTarget);
        mix.jumpTo (mixTarget);
        colour.jumpTo (colourTarget);
    }
    else
    {
        makeupGain.setTarget (makeupTarget);
        mix.setTarget (mixTarget);
        colour.setTarget (colourTarget);
    }

    if (b.numChannels == 0 || b.numSamples == 0)
        return;

    if (blockColour)
        run<true> (main, sidechain, b, meter);
    else
        run<false> (main, sidechain, b, meter);
}


template <bool blockMode>
void CompressorEngine::run (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, Block& b,
                            MeterFeed* meter) noexcept
{
    // The running state lives in locals and the channel count is a constant, so the compiler
    // keeps both channels' state in registers across the sample loops.
    auto L = live;

    auto body = [&] (auto channels) noexcept
    {
        constexpr int n = decltype (channels)::value;
        const auto& traits = b.traits;
        const auto numSamples = b.numSamples;
        float* io[2] = { main.getWritePointer (0), n > 1 ? main.getWritePointer (1) : main.getWritePointer (0) };

        const float* sc[2] = { nullptr, nullptr };
        auto scSamples = 0;
        if (b.useSidechain)
        {
            const auto scChannels = sidechain->getNumChannels();
            sc[0] = sidechain->getReadPointer (0);
            sc[1] = sidechain->getReadPointer (std::min (1, scChannels - 1));
            scSamples = sidechain->getNumSamples();
        }

        const bool rms = traits.rmsWindowMs > 0.0f;
        const bool hold = traits.peakHold;
        const auto progDep = traits.programDependence;
        float lastM = -1.0f, releaseCoef = 0.0f, lastSlowM = -1.0f, optoSlowCoef = 0.0f;

        // Detector input for channel j at sample i.
        auto source = [&] (int i, int j) noexcept VISE_INLINE_LAMBDA -> float
        {
            if (b.silentSidechain)
                return 0.0f;
            if (b.feedback)
                return L.previousOutput[j];
            if (b.useSidechain)
                return i < scSamples ? sc[j][i] : 0.0f;
            return io[j][i];
        };

        auto toDb = [rms] (float v) noexcept { return rms ? fastmath::powerToDb (v) : fastmath::gainToDb (v); };

        // Gain computer and ballistics for one sample; returns the sample's smallest gain in dB.
        const auto twoKnee = b.knee > 0.0f ? 2.0f * b.knee : 1.0f;

        // Linking and the gain computer: the target reduction of each channel.
        auto targets = [&] (const float* levelDb, float* T) noexcept VISE_INLINE_LAMBDA
        {
            const auto maxLevelDb = n > 1 ? std::max (levelDb[0], levelDb[1]) : levelDb[0];
            for (int j = 0; j < n; ++j)
                T[j] = targetGr (levelDb[j], maxLevelDb, b.linkAmount, b.threshold, b.slope, b.knee, twoKnee, b.range);
        };

        auto ballistics = [&] (const float* targetIn, float* grOut) noexcept VISE_INLINE_LAMBDA -> float
        {
            if (attackMs.isRamping())
                setAttackCoefficients (b, attackMs.next());

            // Program dependence.
            if (L.lastTargetGr > 1.0f)
                L.longCompression = (L.longCompression - 1.0f) * b.longUpCoef + 1.0f;
            else
                L.longCompression = L.longCompression * b.longDownCoef;
            const auto m = 1.0f + 2.0f * progDep * L.longCompression;
            if (m != lastM)
            {
                releaseCoef = fastCoef (m * b.releaseEff, b.fs);
                lastM = m;
            }

            float sampleTarget = 0.0f, sampleGainDb = 0.0f;

            for (int j = 0; j < n; ++j)
            {
                const auto T = targetIn[j];
                sampleTarget = std::max (sampleTarget, T);

                // Re-arming.
                if (T < 1.0f)
                    L.rearmCount[j] = std::min (holdSamples, L.rearmCount[j] + 1);
                else
                    L.rearmCount[j] = 0;
                if (L.rearmCount[j] >= holdSamples)
                    L.armed[j] = true;

                if (! traits.punch)
                    L.punchHold[j] = 0;
                if (! b.autoRelease && ! b.optoPath)
                    L.slowEnvelope[j] = 0.0f;

                auto& env = L.envelope[j];
                auto& slow = L.slowEnvelope[j];
                float gr;

                if (traits.punch)
                {
                    if (L.armed[j] && L.punchHold[j] == 0 && env < 1.0f && T > env + 3.0f)
                    {
                        L.punchHold[j] = b.punchHoldSamples;
                        L.armed[j] = false;
                    }

                    float c;
                    if (T > env)
                    {
                        if (L.punchHold[j] > 0)
                        {
                            c = 1.0f;
                            --L.punchHold[j];
                        }
                        else
                        {
                            c = b.punchClampCoef;
                        }
                    }
                    else
                    {
                        c = b.autoRelease ? b.autoFastCoef : releaseCoef;
                        if (L.punchHold[j] > 0)
                            --L.punchHold[j];
                    }
                    env = (env - T) * c + T;

                    if (b.autoRelease)
                    {
                        if (L.punchHold[j] > 0)
                        {
                            slow = slow * b.oneMsCoef;
                        }
                        else
                        {
                            const auto cs = env > slow ? b.riseCoef : b.autoSlowCoef;
                            slow = (slow - env) * cs + env;
                        }
                        gr = std::max (env, slow);
                    }
                    else
                    {
                        gr = env;
                    }
                }
                else if (b.optoPath)
                {
                    float c;
                    if (T >= env)
                    {
                        c = b.attackCoef;
                        L.holdCount[j] = holdSamples;
                    }
                    else if (L.holdCount[j] > 0)
                    {
                        --L.holdCount[j];
                        c = 1.0f;
                    }
                    else
                    {
                        c = releaseCoef;
                    }
                    env = (env - T) * c + T;

                    float cs;
                    if (env > slow)
                    {
                        cs = b.oneSecondCoef;
                    }
                    else
                    {
                        if (m != lastSlowM)
                        {
                            optoSlowCoef = fastCoef (m * 1000.0f, b.fs);
                            lastSlowM = m;
                        }
                        cs = optoSlowCoef;
                    }
                    slow = (slow - env) * cs + env;
                    gr = std::max (0.5f * slow, env);
                }
                else if (b.autoRelease)
                {
                    const auto c = T > env ? b.attackCoef : b.autoFastCoef;
                    env = (env - T) * c + T;
                    const auto cs = env > slow ? b.riseCoef : b.autoSlowCoef;
                    slow = (slow - env) * cs + env;
                    gr = std::max (env, slow);
                }
                else
                {
                    const auto c = T > env ? b.attackCoef : releaseCoef;
                    env = (env - T) * c + T;
                    gr = env;
                }

                L.gainReduction[j] = gr;
                grOut[j] = gr;
                sampleGainDb = std::min (sampleGainDb, -gr);
            }

            L.lastTargetGr = sampleTarget;
            return sampleGainDb;
        };

        // Delay, grit, colour, makeup, mix, alignment and metering for sample i.
        auto finish = [&] (int i, const float* gain, float sampleGainDb) noexcept VISE_INLINE_LAMBDA
        {
            const auto M = mix.next();
            const auto G = makeupGain.next();
            const auto colourAmt = colour.next();

            float dry[2] = {}, wet[2] = {};
            float inputPeak = 0.0f;
            for (int j = 0; j < n; ++j)
            {
                dry[j] = lookaheadDelay.push (j, io[j][i]);
                wet[j] = dry[j] * gain[j];
                inputPeak = std::max (inputPeak, std::abs (dry[j]));
            }

            // Grit.
            float grit[2] = {};
            if (gritActive)
            {
                float g[2] = { 1.0f, 1.0f };
                for (int j = 0; j < n; ++j)
                {
                    const auto pre = std::min (10.0f, L.envelope[j] * 0.5f);
                    g[j] = fastmath::dbToGain (pre);
                    grit[j] = wet[j] * g[j];
                }
                gritStage.process (grit, n);
                for (int j = 0; j < n; ++j)
                    grit[j] = std::clamp (0.2f + 0.08f * L.envelope[j], 0.2f, 1.0f) / g[j] * grit[j];
            }

            // Colour.
            float z[2] = {};
            float drive = 0.0f;
            const bool coloured = colourAmt > 0.0f;
            if (coloured)
            {
                if (! colourActive)
                {
                    if constexpr (blockMode)
                        flushColour (main, n, meter);
                    colourStage.resetFilters();
                    colourActive = true;
                }
                drive = fastmath::dbToGain (10.0f * colourAmt + 6.0f);
                z[0] = wet[0];
                z[1] = wet[1];
                if constexpr (! blockMode)
                {
                    colourStage.setDrive (drive);
                    colourStage.process (z, n);
                }
            }
            else
            {
                if constexpr (blockMode)
                    if (pendingCount > 0)
                        flushColour (main, n, meter);
                colourActive = false;
            }

            // Output.
            float outputPeak = 0.0f;
            for (int j = 0; j < n; ++j)
            {
                L.previousOutput[j] = gritActive ? wet[j] + grit[j] : wet[j];
                const auto clean = dry[j] + (wet[j] * G - dry[j]) * M;
                auto out = colourStage.align (j, clean);
                if (gritActive)
                    out += G * grit[j] * M;

                if constexpr (blockMode)
                {
                    if (coloured)
                        pendingZ[j][pendingCount] = z[j];
                }
                else
                {
                    if (coloured)
                        out += colourAmt * z[j] * G * M;
                }

                io[j][i] = out;
                outputPeak = std::max (outputPeak, std::abs (out));
            }
            colourStage.advanceRing();
            lookaheadDelay.advance();

            if constexpr (blockMode)
            {
                if (coloured)
                {
                    // Metering waits for the colour residual.
                    if (pendingCount == 0)
                        pendingStart = i;
                    pendingDrive[pendingCount] = drive;
                    pendingScale[pendingCount] = colourAmt;
                    pendingG[pendingCount] = G;
                    pendingM[pendingCount] = M;
                    pendingInput[pendingCount] = inputPeak;
                    pendingGainDb[pendingCount] = sampleGainDb;
                    if (++pendingCount == chunk)
                        flushColour (main, n, meter);
                    return;
                }
            }

            if (meter != nullptr)
                meter->pushSample (inputPeak, outputPeak, sampleGainDb);
        };

        if (! b.feedback && ! gritActive)
        {
            // Feed-forward: the detector does not hear the output, so each stage runs over a span of
            // samples and the logarithms and exponentials vectorise. The detector of the next span
            // runs in the loop of this span's ballistics: each waits on its own previous step, so
            // side by side they take the time of one.
            float levels[2][2][chunk], scSpan[2][2][chunk];
            float T[2][chunk], grs[2][chunk], gains[2][chunk], gainDb[chunk];
            const DetectorState st { L.filter, L.meanSquare, L.heldPeak, L.holdCount, b.meanSquareCoef, holdSamples };

            // The detector's input for the span at `start`, in the buffer of its parity.
            auto sourceOf = [&] (int start, int count, int parity, const float** src) noexcept
            {
                src[0] = io[0] + start;
                src[1] = io[1] + start;
                if (b.silentSidechain || b.useSidechain)
                {
                    const auto available = b.silentSidechain ? 0 : std::clamp (scSamples - start, 0, count);
                    for (int j = 0; j < n; ++j)
                    {
                        auto* span = scSpan[parity][j];
                        if (available > 0)
                            std::copy (sc[j] + start, sc[j] + start + available, span);
                        std::fill (span + available, span + count, 0.0f);
                        src[j] = span;
                    }
                }
            };

            auto detectAhead = [&] (int start, int count, int parity) noexcept
            {
                const float* src[2];
                sourceOf (start, count, parity, src);
                withDetector (rms, hold, st, n, [&] (auto detector) noexcept
                {
                    for (int k = 0; k < count; ++k)
                        detector.step (src, levels[parity], k);
                    detector.save (st, n);
                });
            };

            detectAhead (0, std::min (chunk, numSamples), 0);

            for (int start = 0, parity = 0; start < numSamples; start += chunk, parity ^= 1)
            {
                const auto count = std::min (chunk, numSamples - start);
                const auto nextStart = start + count;
                const auto nextCount = std::min (chunk, numSamples - nextStart);

                auto* level = levels[parity];
                for (int j = 0; j < n; ++j)
                {
                    if (rms)
                        for (int k = 0; k < count; ++k)
                            level[j][k] = fastmath::powerToDb (level[j][k]);
                    else
                        for (int k = 0; k < count; ++k)
                            level[j][k] = fastmath::gainToDb (level[j][k]);
                }

                targetSpan (level, T, n, count, b.linkAmount, b.threshold, b.slope, b.knee, twoKnee, b.range);

                if (! b.optoPath && ! b.autoRelease && ! attackMs.isRamping())
                {
                    // The plain and Punch paths alone, their state in registers: the same steps as
                    // ballistics.
                    const bool punchPath = traits.punch;
                    float env[n], gr[n] = {};
                    int rearm[n], punchLeft[n];
                    bool isArmed[n];
                    for (int j = 0; j < n; ++j)
                    {
                        env[j] = L.envelope[j];
                        rearm[j] = L.rearmCount[j];
                        isArmed[j] = L.armed[j];
                        punchLeft[j] = punchPath ? L.punchHold[j] : 0;
                    }
                    auto lc = L.longCompression, lastTarget = L.lastTargetGr;

                    auto step = [&] (int k) noexcept VISE_INLINE_LAMBDA
                    {
                        if (lastTarget > 1.0f)
                            lc = (lc - 1.0f) * b.longUpCoef + 1.0f;
                        else
                            lc = lc * b.longDownCoef;
                        const auto m = 1.0f + 2.0f * progDep * lc;
                        if (m != lastM)
                        {
                            releaseCoef = fastCoef (m * b.releaseEff, b.fs);
                            lastM = m;
                        }

                        float sampleTarget = 0.0f, sampleGainDb = 0.0f;
                        for (int j = 0; j < n; ++j)
                        {
                            const auto t = T[j][k];
                            sampleTarget = std::max (sampleTarget, t);
                            if (t < 1.0f)
                                rearm[j] = std::min (holdSamples, rearm[j] + 1);
                            else
                                rearm[j] = 0;
                            if (rearm[j] >= holdSamples)
                                isArmed[j] = true;

                            float c;
                            if (punchPath)
                            {
                                if (isArmed[j] && punchLeft[j] == 0 && env[j] < 1.0f && t > env[j] + 3.0f)
                                {
                                    punchLeft[j] = b.punchHoldSamples;
                                    isArmed[j] = false;
                                }

                                if (t > env[j])
                                {
                                    if (punchLeft[j] > 0)
                                    {
                                        c = 1.0f;
                                        --punchLeft[j];
                                    }
                                    else
                                    {
                                        c = b.punchClampCoef;
                                    }
                                }
                                else
                                {
                                    c = releaseCoef;
                                    if (punchLeft[j] > 0)
                                        --punchLeft[j];
                                }
                            }
                            else
                            {
                                c = t > env[j] ? b.attackCoef : releaseCoef;
                            }
                            env[j] = (env[j] - t) * c + t;
                            gr[j] = env[j];
                            grs[j][k] = env[j];
                            sampleGainDb = std::min (sampleGainDb, -env[j]);
                        }
                        lastTarget = sampleTarget;
                        gainDb[k] = sampleGainDb;
                    };

                    if (nextCount > 0)
                    {
                        const float* src[2];
                        sourceOf (nextStart, nextCount, parity ^ 1, src);
                        auto* nextLevel = levels[parity ^ 1];
                        withDetector (rms, hold, st, n, [&] (auto detector) noexcept
                        {
                            const auto both = std::min (count, nextCount);
                            for (int k = 0; k < both; ++k)
                            {
                                detector.step (src, nextLevel, k);
                                step (k);
                            }
                            for (int k = both; k < nextCount; ++k)
                                detector.step (src, nextLevel, k);
                            for (int k = both; k < count; ++k)
                                step (k);
                            detector.save (st, n);
                        });
                    }
                    else
                    {
                        for (int k = 0; k < count; ++k)
                            step (k);
                    }

                    for (int j = 0; j < n; ++j)
                    {
                        L.envelope[j] = env[j];
                        L.gainReduction[j] = gr[j];
                        L.rearmCount[j] = rearm[j];
                        L.armed[j] = isArmed[j];
                        L.punchHold[j] = punchLeft[j];
                        L.slowEnvelope[j] = 0.0f;
                    }
                    L.longCompression = lc;
                    L.lastTargetGr = lastTarget;
                }
                else
                {
                    for (int k = 0; k < count; ++k)
                    {
                        const float target[2] = { T[0][k], T[1][k] };
                        float gr[2] = {};
                        gainDb[k] = ballistics (target, gr);
                        grs[0][k] = gr[0];
                        grs[1][k] = gr[1];
                    }
                    if (nextCount > 0)
                        detectAhead (nextStart, nextCount, parity ^ 1);
                }

                for (int j = 0; j < n; ++j)
                    for (int k = 0; k < count; ++k)
                        gains[j][k] = fastmath::attenuation (grs[j][k]);

                if (gritActive || colour.target > 0.0f || colour.isRamping())
                {
                    for (int k = 0; k < count; ++k)
                    {
                        const float gain[2] = { gains[0][k], gains[1][k] };
                        finish (start + k, gain, gainDb[k]);
                    }
                }
                else
                {
                    finishClean (main, io, n, start, count, gains, gainDb, meter);
                    for (int j = 0; j < n; ++j)
                        L.previousOutput[j] = live.previousOutput[j];
                }
            }
        }
        else
        {
            // Feedback or grit: strictly one sample after the other. Held peaks and settled
            // envelopes repeat values, so their logarithm and exponential are reused.
            float lastLevel[2] = { -1.0f, -1.0f }, lastLevelDb[2] = { -120.0f, -120.0f };
            float lastGr[2] = { 0.0f, 0.0f }, lastGain[2] = { 1.0f, 1.0f };
            const DetectorState st { L.filter, L.meanSquare, L.heldPeak, L.holdCount, b.meanSquareCoef, holdSamples };

            withDetector (rms, hold, st, n, [&] (auto detector) noexcept
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const float x[2] = { source (i, 0), n > 1 ? source (i, 1) : 0.0f };
                    const float* src[2] = { x, x + 1 };
                    float level[2][chunk];
                    detector.step (src, level, 0);

                    float levelDb[2] = { -120.0f, -120.0f };
                    for (int j = 0; j < n; ++j)
                    {
                        if (level[j][0] != lastLevel[j])
                        {
                            lastLevel[j] = level[j][0];
                            lastLevelDb[j] = toDb (level[j][0]);
                        }
                        levelDb[j] = lastLevelDb[j];
                    }

                    float target[2] = {}, gr[2] = {};
                    targets (levelDb, target);
                    const auto sampleGainDb = ballistics (target, gr);

                    for (int j = 0; j < n; ++j)
                    {
                        if (gr[j] != lastGr[j])
                        {
                            lastGr[j] = gr[j];
                            lastGain[j] = fastmath::attenuation (gr[j]);
                        }
                    }

                    finish (i, lastGain, sampleGainDb);
                }
                detector.save (st, n);
            });
        }
    };

    if (b.numChannels > 1)
        body (std::integral_constant<int, 2> {});
    else
        body (std::integral_constant<int, 1> {});

    live = L;

    if constexpr (blockMode)
        if (pendingCount > 0)
            flushColour (main, b.numChannels, meter);
}

void CompressorEngine::finishClean (juce::AudioBuffer<float>& main, float* const* io, int n, int start, int count,
                                    const float (*gains)[chunk], const float* gainDb, MeterFeed* meter) noexcept
{
    // Without grit or colour every sample takes the same path, so each step runs over the span.
    if (pendingCount > 0)
        flushColour (main, n, meter);
    colourActive = false;

    float dry[2][chunk], out[2][chunk], mixes[chunk], makeups[chunk];
    const bool ramping = mix.isRamping() || makeupGain.isRamping();
    if (ramping)
        for (int k = 0; k < count; ++k)
        {
            mixes[k] = mix.next();
            makeups[k] = makeupGain.next();
        }

    const float* runIn[2] = { io[0] + start, io[n - 1] + start };
    float* runOut[2] = { dry[0], dry[1] };
    lookaheadDelay.pushRun (runIn, runOut, n, count);

    for (int j = 0; j < n; ++j)
    {
        const auto* d = dry[j];
        const auto* g = gains[j];
        auto* o = out[j];
        if (ramping)
        {
            for (int k = 0; k < count; ++k)
                o[k] = d[k] + (d[k] * g[k] * makeups[k] - d[k]) * mixes[k];
        }
        else
        {
            const auto M = mix.target, G = makeupGain.target;
            for (int k = 0; k < count; ++k)
                o[k] = d[k] + (d[k] * g[k] * G - d[k]) * M;
        }
        live.previousOutput[j] = d[count - 1] * g[count - 1];
        colourStage.alignBlock (j, o, io[j] + start, count);
    }
    colourStage.advanceRing (count);

    if (meter != nullptr)
    {
        float inputPeak[chunk], outputPeak[chunk];
        for (int k = 0; k < count; ++k)
        {
            inputPeak[k] = std::max (0.0f, std::abs (dry[0][k]));
            outputPeak[k] = std::max (0.0f, std::abs (io[0][start + k]));
        }
        if (n > 1)
            for (int k = 0; k < count; ++k)
            {
                inputPeak[k] = std::max (inputPeak[k], std::abs (dry[1][k]));
                outputPeak[k] = std::max (outputPeak[k], std::abs (io[1][start + k]));
            }
        meter->pushBlock (inputPeak, outputPeak, gainDb, count);
    }
}

void CompressorEngine::flushColour (juce::AudioBuffer<float>& main, int n, MeterFeed* meter) noexcept
{
    if (pendingCount == 0)
        return;

    float* z[2] = { pendingZ[0], pendingZ[1] };
    colourStage.processBlock (z, n, pendingCount, pendingDrive);

    float* io[2] = { main.getWritePointer (0), n > 1 ? main.getWritePointer (1) : nullptr };

    for (int k = 0; k < pendingCount; ++k)
    {
        const auto i = pendingStart + k;
        float outputPeak = 0.0f;

        for (int j = 0; j < n; ++j)
        {
            const auto out = io[j][i] + pendingScale[k] * z[j][k] * pendingG[k] * pendingM[k];
            io[j][i] = out;
            outputPeak = std::max (outputPeak, std::abs (out));
        }

        if (meter != nullptr)
            meter->pushSample (pendingInput[k], outputPeak, pendingGainDb[k]);
    }

    pendingCount = 0;
}
} // namespace vise
