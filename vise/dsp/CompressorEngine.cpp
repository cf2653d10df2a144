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

// Where the block's audio and sidechain are.
struct CompressorEngine::Buffers
{
    float* io[2] {};
    const float* sc[2] {};
    int scSamples = 0;
};

// The release coefficients of the last stretch factor, recomputed only when it moves.
struct CompressorEngine::Release
{
    float lastM = -1.0f, releaseCoef = 0.0f, lastSlowM = -1.0f, optoSlowCoef = 0.0f;
};

// The state the plain and Punch ballistics touch, copied out of the running state so that it
// stays in registers over a span (holdCount only so the other paths compile; it is not copied back).
template <int n>
struct CompressorEngine::SpanEnvelopes
{
    float envelope[n], slowEnvelope[n], gainReduction[n];
    int rearmCount[n], punchHold[n], holdCount[n];
    bool armed[n];
    float longCompression, lastTargetGr;

    static SpanEnvelopes from (const RunningState& L) noexcept
    {
        SpanEnvelopes s;
        for (int j = 0; j < n; ++j)
        {
            s.envelope[j] = L.envelope[j];
            s.slowEnvelope[j] = L.slowEnvelope[j];
            s.gainReduction[j] = L.gainReduction[j];
            s.rearmCount[j] = L.rearmCount[j];
            s.punchHold[j] = L.punchHold[j];
            s.holdCount[j] = L.holdCount[j];
            s.armed[j] = L.armed[j];
        }
        s.longCompression = L.longCompression;
        s.lastTargetGr = L.lastTargetGr;
        return s;
    }

    void to (RunningState& L) const noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            L.envelope[j] = envelope[j];
            L.slowEnvelope[j] = slowEnvelope[j];
            L.gainReduction[j] = gainReduction[j];
            L.rearmCount[j] = rearmCount[j];
            L.punchHold[j] = punchHold[j];
            L.armed[j] = armed[j];
        }
        L.longCompression = longCompression;
        L.lastTargetGr = lastTargetGr;
    }
};

// The per-sample stages are used on more than one path; inlined, they share registers with the loop.
#if defined(__GNUC__)
    #define VISE_INLINE_LAMBDA __attribute__ ((always_inline))
    #define VISE_FORCE_INLINE __attribute__ ((always_inline)) inline
#elif defined(_MSC_VER)
    #define VISE_INLINE_LAMBDA
    #define VISE_FORCE_INLINE __forceinline
#else
    #define VISE_INLINE_LAMBDA
    #define VISE_FORCE_INLINE inline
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
    template <int n>
    VISE_FORCE_INLINE void targetSpan (const float (*levelDb)[64], float (*T)[64], int count, float linkAmount,
                                       float threshold, float slope, float knee, float twoKnee, float range) noexcept
    {
        if constexpr (n > 1)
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

    // The one-pole step y towards x with coefficient c.
    inline float follow (float y, float x, float c) noexcept
    {
        return (y - x) * c + x;
    }

    // The slow stage of auto release: it charges in 400 ms and lets go in about a second.
    inline void slowStage (float env, float& slow, float riseCoef, float fallCoef) noexcept
    {
        slow = follow (slow, env, env > slow ? riseCoef : fallCoef);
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

    if (b.numChannels > 1)
        runChannels<2, blockMode> (main, sidechain, b, L, meter);
    else
        runChannels<1, blockMode> (main, sidechain, b, L, meter);

    live = L;

    if constexpr (blockMode)
        if (pendingCount > 0)
            flushColour (main, b.numChannels, meter);
}

template <int n, bool blockMode>
void CompressorEngine::runChannels (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, Block& b,
                                    RunningState& L, MeterFeed* meter) noexcept
{
    Buffers buf;
    buf.io[0] = main.getWritePointer (0);
    buf.io[1] = n > 1 ? main.getWritePointer (1) : main.getWritePointer (0);
    if (b.useSidechain)
    {
        const auto scChannels = sidechain->getNumChannels();
        buf.sc[0] = sidechain->getReadPointer (0);
        buf.sc[1] = sidechain->getReadPointer (std::min (1, scChannels - 1));
        buf.scSamples = sidechain->getNumSamples();
    }

    Release r;
    if (! b.feedback && ! gritActive)
        runSpans<n, blockMode> (main, buf, b, r, L, meter);
    else
        runSamples<n, blockMode> (main, buf, b, r, L, meter);
}

VISE_FORCE_INLINE float CompressorEngine::sampleSource (const Block& b, const Buffers& buf, const RunningState& L,
                                                        int i, int j) noexcept
{
    if (b.silentSidechain)
        return 0.0f;
    if (b.feedback)
        return L.previousOutput[j];
    if (b.useSidechain)
        return i < buf.scSamples ? buf.sc[j][i] : 0.0f;
    return buf.io[j][i];
}

template <int n>
void CompressorEngine::spanSource (const Block& b, const Buffers& buf, int start, int count, float (*scSpan)[chunk],
                                   const float** src) noexcept
{
    src[0] = buf.io[0] + start;
    src[1] = buf.io[1] + start;
    if (b.silentSidechain || b.useSidechain)
    {
        const auto available = b.silentSidechain ? 0 : std::clamp (buf.scSamples - start, 0, count);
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

// Runs f with the detector that suits the style; its state comes from L and goes back after.
template <int n, typename F>
VISE_FORCE_INLINE void CompressorEngine::detect (const Block& b, RunningState& L, F&& f) const noexcept
{
    const DetectorState st { L.filter, L.meanSquare, L.heldPeak, L.holdCount, b.meanSquareCoef, holdSamples };
    withDetector (b.traits.rmsWindowMs > 0.0f, b.traits.peakHold, st, n, [&] (auto detector) noexcept VISE_INLINE_LAMBDA
    {
        f (detector);
        detector.save (st, n);
    });
}

template <int n>
void CompressorEngine::detectSpan (const Block& b, const Buffers& buf, RunningState& L, int start, int count,
                                   float (*levels)[chunk], float (*scSpan)[chunk]) const noexcept
{
    const float* src[2];
    spanSource<n> (b, buf, start, count, scSpan, src);
    detect<n> (b, L, [&] (auto& detector) noexcept VISE_INLINE_LAMBDA
    {
        for (int k = 0; k < count; ++k)
            detector.step (src, levels, k);
    });
}

// Long compression stretches the release; returns the stretch factor m of this sample.
VISE_FORCE_INLINE float CompressorEngine::programDependence (const Block& b, float& longCompression, float lastTargetGr,
                                                             Release& r) noexcept
{
    if (lastTargetGr > 1.0f)
        longCompression = (longCompression - 1.0f) * b.longUpCoef + 1.0f;
    else
        longCompression = longCompression * b.longDownCoef;
    const auto m = 1.0f + 2.0f * b.traits.programDependence * longCompression;
    if (m != r.lastM)
    {
        r.releaseCoef = fastCoef (m * b.releaseEff, b.fs);
        r.lastM = m;
    }
    return m;
}

// Hold-then-clamp attack: a jump out of near silence is let through for the attack time.
VISE_FORCE_INLINE void CompressorEngine::punchEnvelope (const Block& b, float t, float& env, int& punchHold,
                                                        bool& armed, float releaseCoef) noexcept
{
    if (armed && punchHold == 0 && env < 1.0f && t > env + 3.0f)
    {
        punchHold = b.punchHoldSamples;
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
            c = b.punchClampCoef;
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

// Opto: the reduction is held after it stops rising, and half of a long one lingers in the slow
// stage.
VISE_FORCE_INLINE float CompressorEngine::optoEnvelope (const Block& b, Release& r, float m, float t, float& env,
                                                        float& slow, int& holdCount) const noexcept
{
    float c;
    if (t >= env)
    {
        c = b.attackCoef;
        holdCount = holdSamples;
    }
    else if (holdCount > 0)
    {
        --holdCount;
        c = 1.0f;
    }
    else
    {
        c = r.releaseCoef;
    }
    env = follow (env, t, c);

    float cs;
    if (env > slow)
    {
        cs = b.oneSecondCoef;
    }
    else
    {
        if (m != r.lastSlowM)
        {
            r.optoSlowCoef = fastCoef (m * 1000.0f, b.fs);
            r.lastSlowM = m;
        }
        cs = r.optoSlowCoef;
    }
    slow = follow (slow, env, cs);
    return std::max (0.5f * slow, env);
}

// One sample of ballistics for every channel, from the targets at k to the reductions at k;
// returns the sample's smallest gain in dB. Without allPaths only the plain and Punch paths
// without auto release can run, and the attack does not ramp.
template <int n, bool allPaths, typename State>
VISE_FORCE_INLINE float CompressorEngine::ballistics (Block& b, State& s, Release& r, const float (*T)[chunk],
                                                      float (*grs)[chunk], int k) noexcept
{
    if constexpr (allPaths)
        if (attackMs.isRamping())
            setAttackCoefficients (b, attackMs.next());

    const auto m = programDependence (b, s.longCompression, s.lastTargetGr, r);
    const bool autoRelease = allPaths && b.autoRelease;
    const bool optoPath = allPaths && b.optoPath;
    float sampleTarget = 0.0f, sampleGainDb = 0.0f;

    for (int j = 0; j < n; ++j)
    {
        const auto t = T[j][k];
        sampleTarget = std::max (sampleTarget, t);

        // Re-arming.
        if (t < 1.0f)
            s.rearmCount[j] = std::min (holdSamples, s.rearmCount[j] + 1);
        else
            s.rearmCount[j] = 0;
        if (s.rearmCount[j] >= holdSamples)
            s.armed[j] = true;

        if (! b.traits.punch)
            s.punchHold[j] = 0;
        if (! autoRelease && ! optoPath)
            s.slowEnvelope[j] = 0.0f;

        auto& env = s.envelope[j];
        auto& slow = s.slowEnvelope[j];
        float gr = env;

        if (b.traits.punch)
        {
            punchEnvelope (b, t, env, s.punchHold[j], s.armed[j], autoRelease ? b.autoFastCoef : r.releaseCoef);
            gr = env;
            if (autoRelease)
            {
                if (s.punchHold[j] > 0)
                    slow = slow * b.oneMsCoef;
                else
                    slowStage (env, slow, b.riseCoef, b.autoSlowCoef);
                gr = std::max (env, slow);
            }
        }
        else if (optoPath)
        {
            gr = optoEnvelope (b, r, m, t, env, slow, s.holdCount[j]);
        }
        else if (autoRelease)
        {
            env = follow (env, t, t > env ? b.attackCoef : b.autoFastCoef);
            slowStage (env, slow, b.riseCoef, b.autoSlowCoef);
            gr = std::max (env, slow);
        }
        else
        {
            env = follow (env, t, t > env ? b.attackCoef : r.releaseCoef);
            gr = env;
        }

        s.gainReduction[j] = gr;
        grs[j][k] = gr;
        sampleGainDb = std::min (sampleGainDb, -gr);
    }

    s.lastTargetGr = sampleTarget;
    return sampleGainDb;
}

template <int n>
void CompressorEngine::plainSpan (Block& b, Release& r, RunningState& L, const float (*T)[chunk], float (*grs)[chunk],
                                  float* gainDb, int count, const float* const* nextSrc, float (*nextLevels)[chunk],
                                  int nextCount) noexcept
{
    // The plain and Punch paths alone, their state in registers. The detector of the next span
    // runs in the same loop: each waits on its own previous step, so side by side they take the
    // time of one.
    auto s = SpanEnvelopes<n>::from (L);
    auto step = [&] (int k) noexcept VISE_INLINE_LAMBDA { gainDb[k] = ballistics<n, false> (b, s, r, T, grs, k); };

    if (nextCount > 0)
    {
        detect<n> (b, L, [&] (auto& detector) noexcept VISE_INLINE_LAMBDA
        {
            const auto both = std::min (count, nextCount);
            for (int k = 0; k < both; ++k)
            {
                detector.step (nextSrc, nextLevels, k);
                step (k);
            }
            for (int k = both; k < nextCount; ++k)
                detector.step (nextSrc, nextLevels, k);
            for (int k = both; k < count; ++k)
                step (k);
        });
    }
    else
    {
        for (int k = 0; k < count; ++k)
            step (k);
    }

    s.to (L);
}

template <int n, bool blockMode>
void CompressorEngine::runSpans (juce::AudioBuffer<float>& main, const Buffers& buf, Block& b, Release& r,
                                 RunningState& L, MeterFeed* meter) noexcept
{
    // Feed-forward: the detector does not hear the output, so each stage runs over a span of
    // samples and the logarithms and exponentials vectorise. The detector runs one span ahead.
    float levels[2][2][chunk], scSpan[2][2][chunk];
    float T[2][chunk], grs[2][chunk], gains[2][chunk], gainDb[chunk];
    const bool rms = b.traits.rmsWindowMs > 0.0f;
    const auto twoKnee = b.knee > 0.0f ? 2.0f * b.knee : 1.0f;
    const auto numSamples = b.numSamples;

    detectSpan<n> (b, buf, L, 0, std::min (chunk, numSamples), levels[0], scSpan[0]);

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

        targetSpan<n> (level, T, count, b.linkAmount, b.threshold, b.slope, b.knee, twoKnee, b.range);

        if (! b.optoPath && ! b.autoRelease && ! attackMs.isRamping())
        {
            const float* src[2] = {};
            if (nextCount > 0)
                spanSource<n> (b, buf, nextStart, nextCount, scSpan[parity ^ 1], src);
            plainSpan<n> (b, r, L, T, grs, gainDb, count, src, levels[parity ^ 1], nextCount);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                gainDb[k] = ballistics<n, true> (b, L, r, T, grs, k);
            if (nextCount > 0)
                detectSpan<n> (b, buf, L, nextStart, nextCount, levels[parity ^ 1], scSpan[parity ^ 1]);
        }

        for (int j = 0; j < n; ++j)
            for (int k = 0; k < count; ++k)
                gains[j][k] = fastmath::attenuation (grs[j][k]);

        if (gritActive || colour.target > 0.0f || colour.isRamping())
        {
            for (int k = 0; k < count; ++k)
            {
                const float gain[2] = { gains[0][k], gains[1][k] };
                outputSample<n, blockMode> (main, buf, L, start + k, gain, gainDb[k], meter);
            }
        }
        else
        {
            finishClean (main, buf.io, n, start, count, gains, gainDb, meter);
            for (int j = 0; j < n; ++j)
                L.previousOutput[j] = live.previousOutput[j];
        }
    }
}

template <int n, bool blockMode>
void CompressorEngine::runSamples (juce::AudioBuffer<float>& main, const Buffers& buf, Block& b, Release& r,
                                   RunningState& L, MeterFeed* meter) noexcept
{
    // Feedback or grit: strictly one sample after the other. Held peaks and settled envelopes
    // repeat values, so their logarithm and exponential are reused.
    float lastLevel[2] = { -1.0f, -1.0f }, lastLevelDb[2] = { -120.0f, -120.0f };
    float lastGr[2] = { 0.0f, 0.0f }, lastGain[2] = { 1.0f, 1.0f };
    const bool rms = b.traits.rmsWindowMs > 0.0f;
    const auto twoKnee = b.knee > 0.0f ? 2.0f * b.knee : 1.0f;

    detect<n> (b, L, [&] (auto& detector) noexcept VISE_INLINE_LAMBDA
    {
        for (int i = 0; i < b.numSamples; ++i)
        {
            const float x[2] = { sampleSource (b, buf, L, i, 0), n > 1 ? sampleSource (b, buf, L, i, 1) : 0.0f };
            const float* src[2] = { x, x + 1 };
            float level[2][chunk];
            detector.step (src, level, 0);

            float levelDb[2][chunk];
            for (int j = 0; j < n; ++j)
            {
                if (level[j][0] != lastLevel[j])
                {
                    lastLevel[j] = level[j][0];
                    lastLevelDb[j] = rms ? fastmath::powerToDb (level[j][0]) : fastmath::gainToDb (level[j][0]);
                }
                levelDb[j][0] = lastLevelDb[j];
            }

            float target[2][chunk], gr[2][chunk];
            targetSpan<n> (levelDb, target, 1, b.linkAmount, b.threshold, b.slope, b.knee, twoKnee, b.range);
            const auto sampleGainDb = ballistics<n, true> (b, L, r, target, gr, 0);

            for (int j = 0; j < n; ++j)
            {
                if (gr[j][0] != lastGr[j])
                {
                    lastGr[j] = gr[j][0];
                    lastGain[j] = fastmath::attenuation (gr[j][0]);
                }
            }

            outputSample<n, blockMode> (main, buf, L, i, lastGain, sampleGainDb, meter);
        }
    });
}

template <int n>
VISE_FORCE_INLINE void CompressorEngine::gritSample (const RunningState& L, const float* wet, float* grit) noexcept
{
    // The drive rises with the reduction and is divided out again; the level grows with it.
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

// Starts or stops the colour stage; returns its drive for this sample, and its residual in z
// unless the residual waits for the chunked oversampler.
template <int n, bool blockMode>
VISE_FORCE_INLINE float CompressorEngine::colourSample (juce::AudioBuffer<float>& main, bool coloured, float colourAmt,
                                                        const float* wet, float* z, MeterFeed* meter) noexcept
{
    if (! coloured)
    {
        if constexpr (blockMode)
            if (pendingCount > 0)
                flushColour (main, n, meter);
        colourActive = false;
        return 0.0f;
    }

    if (! colourActive)
    {
        if constexpr (blockMode)
            flushColour (main, n, meter);
        colourStage.resetFilters();
        colourActive = true;
    }
    const auto drive = fastmath::dbToGain (10.0f * colourAmt + 6.0f);
    z[0] = wet[0];
    z[1] = wet[1];
    if constexpr (! blockMode)
    {
        colourStage.setDrive (drive);
        colourStage.process (z, n);
    }
    return drive;
}

// Delay, grit, colour, makeup, mix, alignment and metering for sample i.
template <int n, bool blockMode>
VISE_FORCE_INLINE void CompressorEngine::outputSample (juce::AudioBuffer<float>& main, const Buffers& buf,
                                                       RunningState& L, int i, const float* gain, float sampleGainDb,
                                                       MeterFeed* meter) noexcept
{
    const auto M = mix.next();
    const auto G = makeupGain.next();
    const auto colourAmt = colour.next();

    float dry[2] = {}, wet[2] = {};
    float inputPeak = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        dry[j] = lookaheadDelay.push (j, buf.io[j][i]);
        wet[j] = dry[j] * gain[j];
        inputPeak = std::max (inputPeak, std::abs (dry[j]));
    }

    float grit[2] = {};
    if (gritActive)
        gritSample<n> (L, wet, grit);

    float z[2] = {};
    const bool coloured = colourAmt > 0.0f;
    const auto drive = colourSample<n, blockMode> (main, coloured, colourAmt, wet, z, meter);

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

        buf.io[j][i] = out;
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
