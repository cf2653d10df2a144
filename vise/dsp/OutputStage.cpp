/*
 * Builds the final output from the delayed input and the gains it is handed: lookahead delay,
 * gain, makeup and dry/wet mix, then the grit and colour residuals added on top. Each residual
 * leaves its oversampler late, so alignment rings bring the clean signal and the grit to the
 * colour stage's latency. cleanSpan handles stretches without residuals at once, while run holds
 * samples whose residuals flush has yet to add. prepare sets sizes, rates and latencies and must
 * precede setup, which then follows the settings.
 */
#include "vise/dsp/OutputStage.h"

#include "vise/dsp/Latency.h"

#include <algorithm>
#include <cmath>

namespace vise
{
void OutputStage::prepare (double newSampleRate, const EngineSettings& settings)
{
    sampleRate = newSampleRate;

    const auto minimum = static_cast<int> (std::ceil (maxLookaheadSeconds * newSampleRate)) + 1;
    auto length = 1;
    // Ends on the first power of two above the minimum: 500 gives 512, and 512 gives 1024.
    while (length <= minimum)
        length <<= 1;
    lookaheadDelay.setSize (2, length);

    const auto doublings = rateDoublings (newSampleRate);
    gritStage.prepare (newSampleRate);
    // Each doubling of the host rate takes one 2x stage away, so the oversampled rate stays about
    // the same, down to no oversampling at all.
    gritStage.select (std::max (0, gritOversampling - doublings));
    shapeGrit (styleTraits (Style::vintage).grit);
    gritStage.setDrive (std::pow (10.0f, gritDriveDb / 20.0f));
    gritStage.setBias (gritBias);
    // Has to come after gritStage.prepare, which sets this delay back to zero.
    gritStage.setEstimateDelay (gritHeardLateSeconds * newSampleRate);
    gritActive = styleTraits (settings.style).grit > 0.0f;

    colourStage.prepare (newSampleRate);
    colourStage.select (std::max (0, colourOversampling - doublings));
    colourStage.setShape (0.0f, 1.0f);
    colourStage.setDrive (std::pow (10.0f, colourDriveDb / 20.0f));
    colourStage.setBias (colourBias);
    colourActive = false;
    run.count = 0;
    // The colour residual arrives last, so the clean signal waits for all of its latency and the
    // grit for the remainder. If colour took 12 samples and grit 8, the grit would wait 4 more.
    // Grit must therefore not be later than colour.
    cleanAlignment.setDelay (colourStage.getLatency());
    gritAlignment.setDelay (colourStage.getLatency() - gritStage.getLatency());
    cleanAlignment.clear();
    gritAlignment.clear();

    const auto fs = static_cast<float> (newSampleRate);
    lookaheadDelay.setDelayNow (lookaheadSamples (settings.lookahead, fs, length));
    latencySamples = engineLatency (settings.lookahead, fs, length, colourStage.getLatency());

    const auto ramp = static_cast<int> (std::floor (smootherSeconds * newSampleRate));
    makeupGain.reset (ramp, makeupGain.target);
    mix.reset (ramp, mix.target);
    colour.reset (ramp, colour.target);
}

int OutputStage::rateDoublings (double sampleRate) noexcept
{
    constexpr double aboveBaseRates = 80000.0;
    auto doublings = 0;
    // 48000 gives 0, 96000 gives 1, and 192000 gives 2 (192000, 96000, then 48000 stops the loop).
    for (auto r = sampleRate; r >= aboveBaseRates; r *= 0.5)
        ++doublings;
    return doublings;
}

void OutputStage::shapeGrit (float grit) noexcept
{
    // Grit sets both the curve and how much of it is removed: 0.5 gives k = 2 and keeps half the
    // residual. For grit of zero or more k is at least 1, so the stage does not divide by zero.
    gritStage.setShape (grit, 2.0f * grit + 1.0f);
}

void OutputStage::reset() noexcept
{
    lookaheadDelay.clear();
    gritStage.reset();
    colourStage.reset();
    colourActive = false;
    // Samples still waiting for their residuals are dropped, not flushed.
    run.count = 0;
    cleanAlignment.clear();
    gritAlignment.clear();
}

void OutputStage::copyStateFrom (const OutputStage& o) noexcept
{
    lookaheadDelay = o.lookaheadDelay;
    latencySamples = o.latencySamples;
    makeupGain = o.makeupGain;
    mix = o.mix;
    colour = o.colour;
    cleanAlignment.copyFrom (o.cleanAlignment);

    gritStage.reset();
    gritAlignment.clear();
    // The shapers start from rest instead of being copied. With the flag cleared, the next setup
    // for a style with grit sees a change and starts the stage afresh.
    gritActive = false;
    colourStage.reset();
    colourActive = false;
    run.count = 0;
}

void OutputStage::setup (const EngineSettings& s, const StyleTraits& traits, float autoMakeupDb, bool snap) noexcept
{
    const auto fs = static_cast<float> (sampleRate);
    const auto lookahead = lookaheadSamples (s.lookahead, fs, lookaheadDelay.getLength());
    const auto pending = lookaheadDelay.getPendingDelay();
    // Compares with where the delay is heading, so repeated calls with an unchanged lookahead do
    // not restart a fade.
    if (lookahead != (pending >= 0 ? pending : lookaheadDelay.getDelay()))
    {
        if (snap)
            lookaheadDelay.setDelayNow (lookahead);
        else
            lookaheadDelay.setDelay (lookahead, static_cast<int> (std::lround (lookaheadFadeSeconds * sampleRate)));
    }
    else if (snap && lookaheadDelay.isFading())
    {
        lookaheadDelay.setDelayNow (lookahead);
    }
    latencySamples = engineLatency (s.lookahead, fs, lookaheadDelay.getLength(), colourStage.getLatency());

    // Switching grit on or off clears its filters and ring, so no old tail sounds when it returns.
    if ((traits.grit > 0.0f) != gritActive)
    {
        gritActive = traits.grit > 0.0f;
        gritStage.reset();
        gritAlignment.clear();
    }
    if (gritActive)
        shapeGrit (traits.grit);

    const auto makeupDb = (s.autoMakeup ? autoMakeupDb : 0.0f) + s.makeup;
    // The power is computed only when the decibel value changes; 6 dB gives a gain of about 1.995.
    if (makeupDb != makeupGainFor.db)
        makeupGainFor = { makeupDb, std::pow (10.0f, makeupDb / 20.0f) };
    const auto makeupTarget = makeupGainFor.gain;
    const auto mixTarget = s.mix / 100.0f;
    const auto c = std::clamp (s.color / 100.0f, 0.0f, 1.0f);
    // The style's base colour is a floor that the control raises towards 1: a base of 0.2 at 50 %
    // gives 0.5 + 0.5 * 0.2 = 0.6.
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
}

bool OutputStage::isSettled (float limit) const noexcept
{
    if (makeupGain.isRamping() || mix.isRamping() || colour.isRamping())
        return false;
    if (lookaheadDelay.isFading() || lookaheadDelay.getPendingDelay() >= 0)
        return false;
    // An inactive shaper has no say here, as its residual is not added to the output.
    return (! gritActive || gritStage.isSettled (limit)) && (! colourActive || colourStage.isSettled (limit));
}

void OutputStage::cleanSpan (const BlockBuffers& buf, int n, int start, int count, const float (*gains)[engineChunk], const float* gainDb, float* previousOutput, MeterFeed* meter) noexcept
{
    // Every sample takes the same path, so each step runs over the span.
    if (run.count > 0)
        flush (buf, n, meter);
    // Cleared only after the flush, which still needs the flag to add the waiting run's colour.
    // count must be from 1 to chunk: the buffers hold chunk samples, and the last one is read
    // below.
    colourActive = false;

    float dry[2][chunk], mixes[chunk], makeups[chunk];
    // next() moves a smoother on, so both are read once per sample into arrays that the channels
    // share. Reading them per channel would run a stereo ramp twice as fast.
    const bool ramping = mix.isRamping() || makeupGain.isRamping();
    if (ramping)
        for (int k = 0; k < count; ++k)
        {
            mixes[k] = mix.next();
            makeups[k] = makeupGain.next();
        }

    const float* runIn[2] = { buf.io[0] + start, buf.io[n - 1] + start };
    float* runOut[2] = { dry[0], dry[1] };
    lookaheadDelay.pushRun (runIn, runOut, n, count);

    float out[chunk];
    for (int j = 0; j < n; ++j)
    {
        const auto* d = dry[j];
        const auto* g = gains[j];
        if (ramping)
        {
            for (int k = 0; k < count; ++k)
                out[k] = mixClean (d[k], d[k] * g[k], makeups[k], mixes[k]);
        }
        else
        {
            const auto M = mix.target, G = makeupGain.target;
            for (int k = 0; k < count; ++k)
                out[k] = mixClean (d[k], d[k] * g[k], G, M);
        }
        // The compressed sample is handed back before makeup, mix and alignment.
        previousOutput[j] = d[count - 1] * g[count - 1];
        cleanAlignment.pushRun (j, out, buf.io[j] + start, count);
    }
    // The ring moves on once, after every channel has written at the same position.
    cleanAlignment.advance (count);

    const float* dryRun[2] = { dry[0], dry[1] };
    meterSpan (buf, n, start, count, dryRun, gainDb, meter);
}

void OutputStage::flush (const BlockBuffers& buf, int n, MeterFeed* meter) noexcept
{
    if (run.count == 0)
        return;

    if (gritActive)
    {
        float* grit[2] = { run.grit[0], run.grit[1] };
        gritStage.processBlock (grit, n, run.count);
        const float* scale[2] = { run.gritScale[0], run.gritScale[1] };
        addResidual (buf, n, grit, scale, &gritAlignment);
    }

    if (colourActive)
    {
        float* z[2] = { run.colour[0], run.colour[1] };
        colourStage.processBlock (z, n, run.count, run.colourDrive);
        const float* scale[2] = { run.colourScale, run.colourScale };
        // No ring is needed: the colour's latency is the one the other signals are aligned to.
        addResidual (buf, n, z, scale, nullptr);
    }

    const float* dry[2] = { run.dry[0], run.dry[1] };
    // Metering waits until both residuals are in the buffer, so the output peaks include them.
    meterSpan (buf, n, run.start, run.count, dry, run.gainDb, meter);
    run.count = 0;
}

void OutputStage::addResidual (const BlockBuffers& buf, int n, const float* const* shaped, const float* const* scale, AlignmentRing* ring) noexcept
{
    const auto count = run.count;
    for (int j = 0; j < n; ++j)
    {
        float r[chunk], aligned[chunk];
        for (int k = 0; k < count; ++k)
            r[k] = residual (scale[j][k] * shaped[j][k], run.makeup[k], run.mix[k]);
        const auto* add = r;
        if (ring != nullptr)
        {
            ring->pushRun (j, r, aligned, count);
            add = aligned;
        }
        auto* out = buf.io[j] + run.start;
        // Adds to what the buffer holds, so the clean signal has to be there already.
        for (int k = 0; k < count; ++k)
            out[k] += add[k];
    }
    if (ring != nullptr)
        ring->advance (count);
}

void OutputStage::meterSpan (const BlockBuffers& buf, int n, int start, int count, const float* const* dry, const float* gainDb, MeterFeed* meter) noexcept
{
    if (meter == nullptr)
        return;

    // The louder channel of each sample (a NaN counts as silence).
    const auto peaks = [n, count] (const float* const* channels, float* peak) noexcept
    {
        for (int k = 0; k < count; ++k)
            peak[k] = std::max (0.0f, std::abs (channels[0][k]));
        for (int j = 1; j < n; ++j)
            for (int k = 0; k < count; ++k)
                peak[k] = std::max (peak[k], std::abs (channels[j][k]));
    };

    float inputPeak[chunk], outputPeak[chunk];
    const float* out[2] = { buf.io[0] + start, buf.io[n - 1] + start };
    peaks (dry, inputPeak);
    peaks (out, outputPeak);
    meter->pushBlock (inputPeak, outputPeak, gainDb, count);
}
} // namespace vise
