#include "vise/dsp/CompressorEngine.h"

#include "vise/dsp/DenormalGuard.h"
#include "vise/dsp/FastMath.h"
#include "vise/dsp/MeterFeed.h"

#include <algorithm>

namespace vise
{
void CompressorEngine::prepare (double newSampleRate, const EngineSettings& settings)
{
    sampleRate = newSampleRate;
    output.prepare (newSampleRate, settings);
    holdSamples = std::max (1, static_cast<int> (std::lround (holdSeconds * newSampleRate)));
    ballistics.prepare (newSampleRate, holdSamples, static_cast<int> (std::floor (OutputStage::smootherSeconds * newSampleRate)), settings.attack);
    live.detector.filter.prepare (newSampleRate);
    setupValid = false;
    quietSamples = 0;
    resting = false;
}

void CompressorEngine::clearState() noexcept
{
    live.detector.filter.resetFilter();
    live.detector = { live.detector.filter, {}, {}, {} };
    live.ballistics = {};
    live.previousOutput[0] = live.previousOutput[1] = 0.0f;
}

void CompressorEngine::reset() noexcept
{
    output.reset();
    clearState();
    quietSamples = 0;
    resting = false;
}

void CompressorEngine::copyStateFrom (const CompressorEngine& o) noexcept
{
    live = o.live;
    // The delay line comes along, and with it how long it has heard silence.
    quietSamples = o.quietSamples;
    autoReleaseSeen = o.autoReleaseSeen;
    autoMakeupDb = o.autoMakeupDb;
    ballistics.setAttackSmoother (o.ballistics.getAttackSmoother());
    output.copyStateFrom (o.output);
}

void CompressorEngine::process (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, const EngineSettings& s, bool snap, MeterFeed* meter) noexcept
{
    const DenormalGuard noDenormals;
    const auto haveSidechain = sidechain != nullptr && sidechain->getNumChannels() > 0;
    const auto& block = blockSetup (s, haveSidechain);
    const auto& traits = block.traits;
    const auto& detector = block.detector;
    const auto& gain = block.gain;
    autoMakeupDb = block.autoMakeupDb;

    if (live.detector.filter.cachedCutoff != s.scHighPass)
        live.detector.filter.setCutoff (s.scHighPass);

    ballistics.setup (s, traits, snap);
    ballistics.continueBandLimit (live.ballistics);
    if (s.autoRelease != autoReleaseSeen)
    {
        Ballistics::continueAfterReleaseModeChange (live.ballistics);
        autoReleaseSeen = s.autoRelease;
    }

    output.setup (s, traits, autoMakeupDb, snap);

    if (main.getNumChannels() == 0 || main.getNumSamples() == 0)
        return;

    // After enough silence a signal path within a hair of rest is put at rest, exactly; then
    // silence in gives silence out and only the reductions still move (towards none), so a
    // silent block runs the ballistics alone, and nothing once they have come to rest too.
    const auto n = std::min (main.getNumChannels(), 2);
    const auto numSamples = main.getNumSamples();
    const auto quiet = quietSamples >= output.settleSamples() && pathSettled (n, detector.rms);
    if (quiet)
        settlePath();
    const auto ballisticsAtRest = quiet && ballistics.isSettled (live.ballistics, n, settledDb);
    if (ballisticsAtRest)
        Ballistics::settle (live.ballistics);

    const auto silence = trailingSilence (main, sidechain, detector, n);
    resting = restAllowed && quiet && silence == numSamples;
    quietSamples = silence == numSamples ? std::min (quietSamples + numSamples, 1 << 30) : silence;
    if (! resting)
    {
        run (main, sidechain, detector, gain, meter);
        return;
    }

    // Silence keeps the mean square falling (and nothing else in the detector moving), until
    // it has fallen to zero, where it stays.
    for (int j = 0; j < n; ++j)
    {
        auto ms = live.detector.meanSquare[j];
        for (int i = 0; i < numSamples && ms != 0.0f; ++i)
            ms = ms * detector.meanSquareCoef;
        live.detector.meanSquare[j] = ms;
    }
    if (ballisticsAtRest)
        restFully (numSamples, meter);
    else if (n > 1)
        releaseInSilence<2> (numSamples, meter);
    else
        releaseInSilence<1> (numSamples, meter);
}

const CompressorEngine::BlockSetup& CompressorEngine::blockSetup (const EngineSettings& s, bool haveSidechain) noexcept
{
    // Hosts send the same settings block after block: what follows from them is kept.
    if (setupValid && s == setup.settings && haveSidechain == setup.haveSidechain)
        return setup;

    const auto fs = static_cast<float> (sampleRate);
    setup.settings = s;
    setup.haveSidechain = haveSidechain;
    setup.traits = styleTraits (s.style);
    setup.detector = Detector::forBlock (s, setup.traits, haveSidechain, holdSamples, [fs] (float ms)
                                         { return Ballistics::coefficient (ms, fs); });
    setup.gain = GainComputer::fromSettings (s, setup.traits);
    // The key, not the track, decides the compression with an external sidechain: no auto makeup.
    setup.autoMakeupDb = s.externalSc ? 0.0f
                                      : std::clamp (autoMakeupProbeDb - setup.gain.staticCurve (autoMakeupProbeDb), 0.0f, maxAutoMakeupDb);
    setupValid = true;
    return setup;
}

void CompressorEngine::restFully (int numSamples, MeterFeed* meter) noexcept
{
    ballistics.rest (live.ballistics, numSamples);
    if (meter != nullptr)
        meter->pushSilence (numSamples);
}

template <int n>
void CompressorEngine::releaseInSilence (int numSamples, MeterFeed* meter) noexcept
{
    // Silence at the detector asks for no reduction.
    const float none[2][chunk] {}, noPeak[chunk] {};
    float grs[2][chunk], gainDb[chunk];
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = std::min (chunk, numSamples - start);
        for (int k = 0; k < count; ++k)
            gainDb[k] = ballistics.step<n, true> (live.ballistics, live.detector.holdCount, none, grs, k);
        if (meter != nullptr)
            meter->pushBlock (noPeak, noPeak, gainDb, count);
    }
}

int CompressorEngine::trailingSilence (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, const Detector& detector, int n) noexcept
{
    const auto numSamples = main.getNumSamples();
    const auto trailing = [] (const float* x, int count) noexcept
    {
        // Whole groups first, each tested without a branch per sample; then sample by sample.
        constexpr int group = 8;
        auto i = count;
        for (; i >= group; i -= group)
        {
            bool silent = true;
            for (int k = 1; k <= group; ++k)
                silent &= x[i - k] == 0.0f;
            if (! silent)
                break;
        }
        while (i > 0 && x[i - 1] == 0.0f)
            --i;
        return count - i;
    };
    auto silent = numSamples;
    for (int j = 0; j < n; ++j)
        silent = std::min (silent, trailing (main.getReadPointer (j), numSamples));
    // A sidechain shorter than the block reads as silence past its end.
    if (detector.useSidechain)
        for (int j = 0; j < std::min (sidechain->getNumChannels(), 2); ++j)
        {
            const auto count = std::min (numSamples, sidechain->getNumSamples());
            silent = std::min (silent, trailing (sidechain->getReadPointer (j), count) + numSamples - count);
        }
    return silent;
}

void CompressorEngine::settlePath() noexcept
{
    auto& d = live.detector;
    d.filter.resetFilter();
    for (int j = 0; j < 2; ++j)
    {
        d.heldPeak[j] = 0.0f;
        live.previousOutput[j] = 0.0f;
    }
    output.settle();
}

bool CompressorEngine::pathSettled (int n, bool rms) const noexcept
{
    // The hold counters are left out (over a held peak of no level, any level restarts the hold),
    // and so is the mean square, which a silent block keeps falling as running it would, unless
    // it is the level: then it must be far below any threshold.
    const auto small = [] (float x) noexcept
    { return std::abs (x) <= settledLevel; };
    const auto& d = live.detector;
    for (int j = 0; j < n; ++j)
        if (! small (d.filter.ic1eq[j]) || ! small (d.filter.ic2eq[j]) || ! small (d.heldPeak[j]) || ! small (live.previousOutput[j])
            || (rms && d.meanSquare[j] > silentMeanSquare))
            return false;
    return output.isSettled (settledLevel);
}

void CompressorEngine::run (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* sidechain, const Detector& detector, const GainComputer& gain, MeterFeed* meter) noexcept
{
    const auto n = std::min (main.getNumChannels(), 2);
    BlockBuffers buf;
    buf.io[0] = main.getWritePointer (0);
    buf.io[1] = main.getWritePointer (n - 1);
    buf.numSamples = main.getNumSamples();
    if (detector.useSidechain)
    {
        buf.sc[0] = sidechain->getReadPointer (0);
        buf.sc[1] = sidechain->getReadPointer (std::min (1, sidechain->getNumChannels() - 1));
        buf.scSamples = sidechain->getNumSamples();
    }

    // The running state lives in locals and the channel count is a constant, so the compiler
    // keeps both channels' state in registers across the sample loops. Feed-forward without grit
    // runs stage by stage over spans; feedback or grit needs one sample after the other.
    auto L = live;
    const bool spans = ! detector.feedback && ! output.hasGrit();
    if (n > 1)
    {
        if (spans)
            runSpans<2> (buf, detector, gain, L, meter);
        else
            runSamples<2> (buf, detector, gain, L, meter);
    }
    else
    {
        if (spans)
            runSpans<1> (buf, detector, gain, L, meter);
        else
            runSamples<1> (buf, detector, gain, L, meter);
    }
    live = L;

    output.flush (buf, n, meter);
}

template <int n>
void CompressorEngine::plainSpan (const Detector& detector, RunningState& L, const float (*T)[chunk], float (*grs)[chunk], float* gainDb, int count, const float* const* nextSrc, float (*nextLevels)[chunk], int nextCount) noexcept
{
    // The plain and Punch paths alone, their state in registers. The detector of the next span
    // runs in the same loop: each waits on its own previous step, so side by side they take the
    // time of one. A local copy of the ballistics' state stays in registers over the span.
    auto s = L.ballistics;
    auto step = [&] (int k) noexcept VISE_INLINE_LAMBDA
    { gainDb[k] = ballistics.step<n, false> (s, L.detector.holdCount, T, grs, k); };

    if (nextCount > 0)
    {
        detector.run<n> (L.detector, [&] (auto& lanes) noexcept VISE_INLINE_LAMBDA
                         {
            const auto both = std::min (count, nextCount);
            for (int k = 0; k < both; ++k)
            {
                lanes.step (nextSrc, nextLevels, k);
                step (k);
            }
            for (int k = both; k < nextCount; ++k)
                lanes.step (nextSrc, nextLevels, k);
            for (int k = both; k < count; ++k)
                step (k); });
    }
    else
    {
        for (int k = 0; k < count; ++k)
            step (k);
    }

    L.ballistics = s;
}

template <int n>
void CompressorEngine::runSpans (const BlockBuffers& buf, const Detector& detector, const GainComputer& gain, RunningState& L, MeterFeed* meter) noexcept
{
    // The detector does not hear the output, so each stage runs over a span of samples and the
    // logarithms and exponentials vectorise. The detector runs one span ahead.
    float levels[2][2][chunk], scSpan[2][2][chunk];
    float T[2][chunk], grs[2][chunk], gains[2][chunk], gainDb[chunk];
    const auto numSamples = buf.numSamples;

    detector.span<n> (buf, L.detector, 0, std::min (chunk, numSamples), levels[0], scSpan[0]);

    for (int start = 0, parity = 0; start < numSamples; start += chunk, parity ^= 1)
    {
        const auto count = std::min (chunk, numSamples - start);
        const auto nextStart = start + count;
        const auto nextCount = std::min (chunk, numSamples - nextStart);

        auto* level = levels[parity];
        for (int j = 0; j < n; ++j)
            detector.toDb (level[j], count);

        gain.targetSpan<n> (level, T, count);

        if (ballistics.plainOnly())
        {
            const float* src[2] = {};
            if (nextCount > 0)
                detector.spanSource<n> (buf, nextStart, nextCount, scSpan[parity ^ 1], src);
            plainSpan<n> (detector, L, T, grs, gainDb, count, src, levels[parity ^ 1], nextCount);
        }
        else
        {
            for (int k = 0; k < count; ++k)
                gainDb[k] = ballistics.step<n, true> (L.ballistics, L.detector.holdCount, T, grs, k);
            if (nextCount > 0)
                detector.span<n> (buf, L.detector, nextStart, nextCount, levels[parity ^ 1], scSpan[parity ^ 1]);
        }

        for (int j = 0; j < n; ++j)
            for (int k = 0; k < count; ++k)
                gains[j][k] = fastmath::attenuation (grs[j][k]);

        if (output.addsHarmonics())
        {
            for (int k = 0; k < count; ++k)
            {
                const float sampleGains[2] = { gains[0][k], gains[1][k] };
                output.sample<n> (buf, start + k, sampleGains, gainDb[k], L.ballistics.envelope, L.previousOutput, meter);
            }
        }
        else
        {
            output.cleanSpan (buf, n, start, count, gains, gainDb, L.previousOutput, meter);
        }
    }
}

template <int n>
void CompressorEngine::runSamples (const BlockBuffers& buf, const Detector& detector, const GainComputer& gain, RunningState& L, MeterFeed* meter) noexcept
{
    // Held peaks and settled envelopes repeat values, so their logarithm and exponential are reused.
    float lastLevel[2] = { -1.0f, -1.0f }, lastLevelDb[2] = { -120.0f, -120.0f };
    float lastGr[2] = { 0.0f, 0.0f }, lastGain[2] = { 1.0f, 1.0f };

    detector.run<n> (L.detector, [&] (auto& lanes) noexcept VISE_INLINE_LAMBDA
                     {
        for (int i = 0; i < buf.numSamples; ++i)
        {
            const float x[2] = { detector.sampleSource (buf, L.previousOutput, i, 0),
                                 n > 1 ? detector.sampleSource (buf, L.previousOutput, i, 1) : 0.0f };
            const float* src[2] = { x, x + 1 };
            float level[2][chunk];
            lanes.step (src, level, 0);

            float levelDb[2][chunk];
            for (int j = 0; j < n; ++j)
            {
                if (level[j][0] != lastLevel[j])
                {
                    lastLevel[j] = level[j][0];
                    lastLevelDb[j] = detector.toDb (level[j][0]);
                }
                levelDb[j][0] = lastLevelDb[j];
            }

            float target[2][chunk], gr[2][chunk];
            gain.targetSpan<n> (levelDb, target, 1);
            const auto sampleGainDb = ballistics.step<n, true> (L.ballistics, L.detector.holdCount, target, gr, 0);

            for (int j = 0; j < n; ++j)
            {
                if (gr[j][0] != lastGr[j])
                {
                    lastGr[j] = gr[j][0];
                    lastGain[j] = fastmath::attenuation (gr[j][0]);
                }
            }

            output.sample<n> (buf, i, lastGain, sampleGainDb, ballistics.appliedEnvelope (L.ballistics), L.previousOutput, meter);
        } });
}
} // namespace vise
