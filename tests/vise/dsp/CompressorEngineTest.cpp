#include "vise/dsp/EngineHarness.h"
#include "vise/dsp/StyleTraits.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

using namespace engine_test;
using vise::EngineSettings;

namespace
{
// Level -20 dB, hard knee; threshold and ratio chosen per test so the target is known.
constexpr float level = 0.1f;

Harness::Source steady (float amplitude, int from = 0, int to = 1 << 30)
{
    return [=] (int i, int)
    { return i >= from && i < to ? nyquist (i, amplitude) : 0.0f; };
}

int firstBelow (const std::vector<float>& v, int from, float value)
{
    for (auto i = (size_t) from; i < v.size(); ++i)
        if (v[i] < value)
            return (int) i;
    return -1;
}

TEST (CompressorEngine, AutoMakeup)
{
    struct Case
    {
        const char* what;
        EngineSettings s;
        float expected;
    };
    auto s = [] (float threshold, float ratio, bool externalSc, int style = vise::styleIndex (vise::Style::clean))
    {
        EngineSettings e;
        e.style = style;
        e.threshold = threshold;
        e.ratio = ratio;
        e.knee = 6.0f;
        e.range = 60.0f;
        e.externalSc = externalSc;
        return e;
    };

    const Case cases[] = {
        { "Clean -18 dB, 4:1, knee 6", s (-18, 4, false), 4.5f },
        { "threshold 0", s (0, 4, false), 0.0f },
        { "external sidechain", s (-18, 4, true), 0.0f },
        { "never above 24 dB", s (-60, 100, false), 24.0f },
        // Feedback at 41:1 with knee 6: o = 6 - 40 (o + 3)^2 / 12 gives o = -1.5, so y = -19.5.
        { "Vintage at 41:1, knee 6", s (-18, 100, false, vise::styleIndex (vise::Style::vintage)), 7.5f },
    };

    for (const auto& c : cases)
    {
        Harness h (c.s);
        h.run (16, {}, {}, 16);
        EXPECT_NEAR (h.engine.getAutoMakeupDb(), c.expected, 1e-3f) << c.what;
    }
}

TEST (CompressorEngine, CleanAttackReachesOneTimeConstant)
{
    // Threshold -40, ratio 2: a -20 dB level is 20 dB over, a target of 10 dB.
    auto s = plain (vise::styleIndex (vise::Style::clean));
    s.threshold = -40.0f;
    s.ratio = 2.0f;
    Harness h (s);
    h.run (480, steady (level));
    EXPECT_NEAR (h.gr[0][479], 10.0f * (1.0f - std::exp (-1.0f)), 0.02f);
    EXPECT_NEAR (h.gr[1][479], h.gr[0][479], 1e-6f);
}

TEST (CompressorEngine, PunchHoldsThenClamps)
{
    // Ratio 4, threshold -36: 16 dB over, a target of 12 dB.
    auto s = plain (vise::styleIndex (vise::Style::punch));
    s.threshold = -36.0f;
    s.ratio = 4.0f;
    Harness h (s);
    h.run (960, {}); // 20 ms of silence: armed
    h.run (480 + 120, steady (level)); // the hit

    for (int i = 960; i < 960 + 480; ++i)
        ASSERT_EQ (h.gr[0][(size_t) i], 0.0f) << "sample " << i - 960;
    EXPECT_GT (h.gr[0][960 + 480], 0.0f);
    // After the hold, A / 4 = 2.5 ms = 120 samples: one time constant 120 samples later.
    EXPECT_NEAR (h.gr[0][960 + 480 + 119], 12.0f * (1.0f - std::exp (-1.0f)), 0.05f);

    // A second, louder step while still compressing: no new hold.
    h.run (4800, steady (level));
    const auto before = h.gr[0].back();
    // Target 21 dB: A / 4 moves 9 dB * (1 - e^-0.2) in 24 samples; a hold would leave it at 12.
    h.run (24, steady (4.0f * level));
    EXPECT_NEAR (h.gr[0].back(), before + 9.0f * (1.0f - std::exp (-0.2f)), 0.1f);
}

TEST (CompressorEngine, PunchSwellNeverHolds)
{
    auto s = plain (vise::styleIndex (vise::Style::punch));
    s.threshold = -36.0f;
    s.ratio = 4.0f;
    Harness h (s);
    // From -40 to -20 dB over one second: the target grows slowly.
    h.run (48000, [] (int i, int)
           { return nyquist (i, dbToGain (-40.0f + 20.0f * (float) i / 48000.0f)); });
    // The target passes 3 dB at -32 dB; without a hold the reduction follows within a few ms.
    const auto at = (size_t) (48000.0f * 8.0f / 20.0f) + 480;
    EXPECT_GT (h.gr[0][at], 2.5f);
}

TEST (CompressorEngine, OptoHoldsExactlyTenMilliseconds)
{
    // The external sidechain runs Opto feed-forward, so the target is set by the key alone.
    auto s = plain (vise::styleIndex (vise::Style::opto));
    s.externalSc = true;
    s.threshold = -40.0f;
    s.ratio = 2.0f;
    s.attack = 1.0f;
    s.knee = 0.0f; // floored at 12, far below the level
    Harness h (s);
    const int stop = 9600;
    // The key rises by 0.5 dB 20 ms before it stops, so the reduction is still rising then.
    const auto key = [] (int i, int)
    { return i < stop ? nyquist (i, i < stop - 960 ? level : level * dbToGain (0.5f)) : 0.0f; };
    h.run (stop + 2000, steady (level), key);

    const auto held = h.gr[0][(size_t) stop - 1];
    EXPECT_NEAR (held, 10.25f, 0.01f);
    for (int i = stop; i < stop + 480; ++i)
        ASSERT_EQ (h.gr[0][(size_t) i], held) << i - stop;
    EXPECT_LT (h.gr[0][(size_t) stop + 480], held);
}

TEST (CompressorEngine, OptoReleasesInTwoStages)
{
    auto s = plain (vise::styleIndex (vise::Style::opto));
    s.externalSc = true;
    s.threshold = -40.0f;
    s.ratio = 2.0f;
    s.attack = 1.0f;
    s.release = 50.0f;
    Harness h (s);
    const int stop = 48000 * 4;
    h.run (stop + 48000 * 3, steady (level), steady (level, 0, stop), 16);

    auto at = [&] (double seconds)
    { return h.gr[0][(size_t) ((stop + seconds * 48000.0) / 16.0)]; };
    // Fast stage gone after a few stretched release times; half the charged slow stage lingers.
    EXPECT_NEAR (at (0.5), 5.0f * std::exp (-0.5f / 2.5f), 0.8f);
    EXPECT_GT (at (1.0), 2.0f);
    EXPECT_LT (at (3.0), 1.0f);
}

TEST (CompressorEngine, AutoReleaseFollowsProgramLength)
{
    auto s = plain (vise::styleIndex (vise::Style::clean));
    s.threshold = -40.0f;
    s.ratio = 2.0f;
    s.attack = 0.5f;
    s.autoRelease = true;

    auto releaseAfter = [&] (int burst)
    {
        Harness h (s);
        h.run (burst + 48000, steady (level, 0, burst), {}, 1);
        // Held 10 ms by the peak detector, then: how long until the reduction halves?
        const auto start = burst + 480;
        const auto half = firstBelow (h.gr[0], start, 0.5f * h.gr[0][(size_t) start]);
        return (double) (half - start) / 48.0;
    };

    const auto shortRelease = releaseAfter (960); // 20 ms burst
    const auto longRelease = releaseAfter (48000 * 5); // 5 s of compression
    EXPECT_NEAR (shortRelease, 50.0 * std::log (2.0), 12.0); // the 50 ms stage
    EXPECT_NEAR (longRelease, 1000.0 * std::log (2.0), 150.0); // the 1 s stage
}

TEST (CompressorEngine, GlueStretchesItsReleaseAfterLongCompression)
{
    auto s = plain (vise::styleIndex (vise::Style::glue));
    s.threshold = -40.0f;
    s.ratio = 2.0f;
    s.release = 100.0f;

    auto ratioOver200ms = [&] (int seconds)
    {
        Harness h (s);
        const auto stop = 48000 * seconds;
        h.run (stop + 48000, steady (level, 0, stop), {}, 48);
        const auto g200 = h.gr[0][(size_t) (stop + 9600) / 48];
        const auto g400 = h.gr[0][(size_t) (stop + 19200) / 48];
        return std::make_pair (g400 / g200, h.engine.getLongCompression());
    };

    const auto [longRatio, longValue] = ratioOver200ms (10);
    // m = 1 + 2 * 0.9 * longCompression, about 2.7 here: release 1.4 * 100 ms * m.
    EXPECT_NEAR (longRatio, std::exp (-0.2f / (0.14f * 2.7f)), 0.04f);
    EXPECT_GT (longValue, 0.7f); // near 1 at the stop, then 1 s of falling with 3 s

    // Clean never stretches.
    auto clean = s;
    clean.style = vise::styleIndex (vise::Style::clean);
    Harness h (clean);
    h.run (48000 * 5, steady (level), {}, 48);
    EXPECT_GT (h.engine.getLongCompression(), 0.9f);
    h.run (480 + 4800, {}, {}, 48);
    // 10 ms hold, then 100 ms: e^-1 after 100 ms.
    EXPECT_NEAR (h.gr[0].back() / 10.0f, std::exp (-1.0f), 0.03f);
}

TEST (CompressorEngine, VintageAttackScalingAndFloor)
{
    struct Case
    {
        float attack;
        int samples;
    };
    // 0.01 ms * 0.3 is floored to 0.1 ms = 4.8 samples; 10 ms * 0.3 = 3 ms = 144 samples.
    for (const auto c : { Case { 0.01f, 5 }, Case { 10.0f, 144 } })
    {
        auto s = plain (vise::styleIndex (vise::Style::vintage));
        s.externalSc = true;
        s.threshold = -40.0f;
        s.ratio = 2.0f;
        s.attack = c.attack;
        Harness h (s);
        h.run (c.samples, steady (level), steady (level));
        const auto timeConstant = c.attack < 1.0f ? 4.8f : 144.0f;
        // The envelope is applied through Vintage's band-limiting stages, which let a fast attack
        // through at once and lag a slow one by a few hundredths of a dB.
        EXPECT_NEAR (h.gr[0].back(), 10.0f * (1.0f - std::exp (-(float) c.samples / timeConstant)), 0.1f) << c.attack;
    }
}

// Vintage band-limits the envelope it applies; coming back to it after another style, those
// stages start from the envelope, not from what they held when Vintage last ran.
TEST (CompressorEngine, ReturningToVintageKeepsTheGain)
{
    auto s = plain (vise::styleIndex (vise::Style::vintage));
    s.threshold = -40.0f;
    s.ratio = 2.0f;
    Harness h (s);
    h.run (4800, steady (level));
    ASSERT_GT (h.gr[0].back(), 5.0f);
    h.settings.style = vise::styleIndex (vise::Style::clean);
    h.run (24000, {}, {}, 480); // Clean releases in silence
    const auto before = h.gr[0].back();
    h.settings.style = vise::styleIndex (vise::Style::vintage);
    h.run (1, {});
    EXPECT_NEAR (h.gr[0].back(), before, 0.01f);
}

TEST (CompressorEngine, LinkAndSidechainRouting)
{
    struct Case
    {
        const char* what;
        float link;
        bool externalSc;
        bool withSidechain;
        int scChannels;
        bool leftOnly;
        float expectLeft, expectRight;
    };

    // Left at -20 dB, right silent (or a key at -20 dB); threshold -40, 2:1.
    const Case cases[] = {
        { "link 100 %: both from the louder", 100.0f, false, false, 2, true, 10.0f, 10.0f },
        { "link 0 %: independent", 0.0f, false, false, 2, true, 10.0f, 0.0f },
        { "link 50 %: right halfway in dB", 50.0f, false, false, 2, true, 10.0f, 0.5f * (0.5f * (-120.0f + -20.0f) + 40.0f) },
        { "mono key drives both", 0.0f, true, true, 1, false, 10.0f, 10.0f },
        { "external on, no key: nothing", 100.0f, true, false, 2, false, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto s = plain (vise::styleIndex (vise::Style::clean));
        s.threshold = -40.0f;
        s.ratio = 2.0f;
        s.attack = 0.01f;
        s.link = c.link;
        s.externalSc = c.externalSc;
        Harness h (s);
        const auto main = c.leftOnly ? Harness::Source ([] (int i, int ch)
                                                        { return ch == 0 ? nyquist (i, level) : 0.0f; })
                                     : Harness::Source ([] (int i, int)
                                                        { return nyquist (i, 0.001f); });
        h.run (4800, main, c.withSidechain ? steady (level) : Harness::Source(), 64, c.scChannels);
        EXPECT_NEAR (h.gr[0].back(), c.expectLeft, 0.02f) << c.what;
        EXPECT_NEAR (h.gr[1].back(), std::max (0.0f, c.expectRight), 0.02f) << c.what;
    }
}

TEST (CompressorEngine, EmptySidechainPassesTheDelayedInput)
{
    auto s = plain (vise::styleIndex (vise::Style::clean));
    s.externalSc = true;
    s.autoMakeup = true; // off anyway while the external sidechain is on
    s.threshold = -60.0f;
    s.lookahead = 5.0f;
    Harness h (s);
    h.run (
        4800, [] (int i, int ch)
        { return 0.5f * std::sin (0.01f * (float) i + (float) ch); },
        {},
        256);
    const auto latency = h.engine.getLatencySamples();
    EXPECT_EQ (latency, 240 + h.engine.getColourLatency());
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = (size_t) latency; i < 4800; ++i)
            ASSERT_EQ (h.output[ch][i], h.input[ch][i - (size_t) latency]) << i;
}

TEST (CompressorEngine, MixZeroReturnsTheDelayedInputUntouched)
{
    for (int style = 0; style < vise::numStyles; ++style)
    {
        auto s = plain (style);
        s.mix = 0.0f;
        s.makeup = 12.0f;
        s.color = 60.0f;
        s.lookahead = 2.0f;
        s.threshold = -50.0f;
        Harness h (s);
        h.run (
            4000, [] (int i, int ch)
            { return 0.8f * std::sin (0.03f * (float) i + (float) ch); },
            {},
            100);
        const auto latency = (size_t) h.engine.getLatencySamples();
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = latency; i < 4000; ++i)
                ASSERT_EQ (h.output[ch][i], h.input[ch][i - latency]) << "style " << style << " sample " << i;
    }
}

TEST (CompressorEngine, LatencyIsLookaheadPlusColourWhateverTheColour)
{
    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto colour : { 0.0f, 100.0f })
        {
            auto s = plain (vise::styleIndex (vise::Style::clean));
            s.lookahead = 5.0f;
            s.color = colour;
            Harness h (s, fs);
            h.run (64, {}, {}, 64);
            const auto expected = (int) std::lrint (5.0f * 0.001f * (float) fs) + h.engine.getColourLatency();
            EXPECT_EQ (h.engine.getLatencySamples(), expected) << fs;
            EXPECT_GT (h.engine.getColourLatency(), 0);
            EXPECT_LE (h.engine.getColourLatency(), 15);
        }
}

// Samples wait in runs for the colour oversampler and the meter; every run must be added back
// where it came from whatever the host's block size, across colour starting and stopping.
TEST (CompressorEngine, ColourRunsDoNotDependOnTheBlockSize)
{
    for (int style = 0; style < vise::numStyles; ++style)
    {
        auto s = plain (style);
        s.threshold = -30.0f;
        s.color = 0.0f;
        Harness a (s), b (s);
        const auto signal = [] (int i, int ch)
        { return 0.6f * std::sin (0.02f * (float) i * (float) (ch + 1)); };

        // Colour off, on (ramping), steady, off again, on again.
        for (const auto colour : { 0.0f, 40.0f, 40.0f, 0.0f, 100.0f })
        {
            a.settings.color = b.settings.color = colour;
            a.run (3001, signal, {}, 333);
            b.run (3001, signal, {}, 1);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < a.output[ch].size(); ++i)
                ASSERT_NEAR (a.output[ch][i], b.output[ch][i], 1e-6f) << "style " << style << " sample " << i;
    }
}

TEST (CompressorEngine, LookaheadChangeIsARaisedCosineFade)
{
    auto s = plain (vise::styleIndex (vise::Style::clean));
    s.threshold = 0.0f;
    Harness h (s);
    const auto ramp = [] (int i, int)
    { return 1.0e-4f * (float) i; };
    h.run (2000, ramp, {}, 100);
    h.settings.lookahead = 20.0f; // 960 samples, faded over 480
    h.run (2000, ramp, {}, 100);

    const auto lc = (size_t) h.engine.getColourLatency();
    for (int t = 0; t < 480; ++t)
    {
        const auto i = (size_t) (2000 + t);
        const auto w = 0.5f - 0.5f * std::cos ((1.0f - (float) (480 - t) / 480.0f) * juce::MathConstants<float>::pi);
        const auto expected = 1.0e-4f * (float) i - w * 0.096f;
        ASSERT_NEAR (h.output[0][i + lc], expected, 1e-5f) << t;
    }
    EXPECT_NEAR (h.output[0][2600 + lc], 1.0e-4f * (2600.0f - 960.0f), 1e-5f);
}

TEST (CompressorEngine, ColourAddsMostlySecondHarmonicAndNoDc)
{
    auto s = plain (vise::styleIndex (vise::Style::clean));
    s.threshold = 0.0f;
    s.color = 50.0f;
    auto reference = s;
    reference.color = 0.0f;
    Harness h (s), r (reference);
    const auto f = 1000.0;
    const auto sine = [f] (int i, int)
    { return 0.01f * (float) std::sin (juce::MathConstants<double>::twoPi * f * i / rate); };
    h.run (96000, sine, {}, 512);
    r.run (96000, sine, {}, 512);

    // Residual over the last second: DFT at DC and the first harmonics.
    auto bin = [&] (double hz)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 48000; i < 96000; ++i)
        {
            const auto d = (double) (h.output[0][i] - r.output[0][i]);
            re += d * std::cos (juce::MathConstants<double>::twoPi * hz * (double) i / rate);
            im += d * std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate);
        }
        return std::hypot (re, im) / 48000.0 * (hz > 0.0 ? 2.0 : 1.0);
    };

    const auto h1 = bin (f), h2 = bin (2 * f), h3 = bin (3 * f), dc = bin (0.0);
    EXPECT_GT (h2, 10.0 * h3);
    EXPECT_GT (h2, 1.0e-5);
    EXPECT_LT (dc, 0.01 * h2);
    EXPECT_LT (h1, h2);
}

TEST (CompressorEngine, BadInputStaysFinite)
{
    struct Case
    {
        double fs;
        int block;
    };
    for (const auto c : { Case { 22050.0, 1 }, Case { 44100.0, 8192 }, Case { 192000.0, 777 } })
        for (int style = 0; style < vise::numStyles + 1; ++style)
        {
            EngineSettings s;
            s.style = style;
            s.ratio = 0.5f; // below 1
            s.lookahead = 1000.0f; // beyond the delay
            s.attack = 0.0f;
            s.release = 0.0f;
            s.knee = 24.0f;
            s.range = 60.0f;
            s.threshold = -60.0f;
            s.makeup = 24.0f;
            s.color = 150.0f;
            s.scHighPass = 100000.0f;
            Harness h (s, c.fs);
            h.run (
                c.block * 2, [] (int i, int)
                { return (i / 50) % 2 == 0 ? 1.0f : -1.0f; },
                {},
                c.block);
            s.ratio = 100.0f;
            h.settings = s;
            h.run (c.block * 2, {}, {}, c.block);
            for (int ch = 0; ch < 2; ++ch)
                for (const auto x : h.output[ch])
                    ASSERT_TRUE (std::isfinite (x)) << c.fs << " style " << style;
            EXPECT_LT (h.engine.getLatencySamples(), h.engine.getDelayLength() + 16);
        }
}

TEST (CompressorEngine, ProcessesWithoutAllocating)
{
    if (! testing_support::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counter unavailable in this build";

    for (int style = 0; style < vise::numStyles; ++style)
    {
        auto s = plain (style);
        s.color = 50.0f;
        s.lookahead = 3.0f;
        vise::CompressorEngine engine;
        engine.prepare (rate, s);
        vise::MeterFeed meter;
        meter.prepare (rate);
        juce::AudioBuffer<float> buffer (2, 512), side (2, 512);
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, nyquist (i, 0.5f));

        testing_support::ScopedAllocationCounter counter;
        for (int k = 0; k < 50; ++k)
        {
            s.lookahead = (float) (k % 3);
            s.color = (float) (k % 2) * 50.0f;
            s.externalSc = k % 4 == 0;
            engine.process (buffer, &side, s, k == 0, &meter);
        }
        EXPECT_EQ (counter.count(), 0u) << style;
    }
}
} // namespace

namespace
{
// Spans, colour chunks and block setup must not depend on where blocks start (the oversampler's
// rounding may differ in the last bits with the chunk length).
TEST (CompressorEngine, OutputDoesNotDependOnTheBlockSize)
{
    for (int style = 0; style < vise::numStyles; ++style)
    {
        auto s = plain (style);
        s.threshold = -30.0f;
        s.color = 30.0f;
        s.lookahead = 1.0f;
        s.autoRelease = style == vise::styleIndex (vise::Style::glue);
        const auto signal = [] (int i, int ch)
        { return 0.5f * std::sin (0.013f * (float) i * (float) (ch + 2)) * (i % 3000 < 1500 ? 1.0f : 0.1f); };

        Harness reference (s);
        reference.run (6000, signal, {}, 1);

        for (const auto block : { 64, 333, 512 })
        {
            Harness h (s);
            h.run (6000, signal, {}, block);
            for (int ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < 6000; ++i)
                    ASSERT_NEAR (h.output[ch][i], reference.output[ch][i], 1e-6f) << "style " << style << " block " << block << " sample " << i;
        }
    }
}

// A mono buffer runs the channel in both of the detector's lanes and keeps one: it must come out
// exactly as either channel of a stereo buffer that carries the same signal twice.
TEST (CompressorEngine, MonoMatchesEitherChannelOfIdenticalStereo)
{
    for (int style = 0; style < vise::numStyles; ++style)
    {
        auto s = plain (style);
        s.threshold = -30.0f;
        s.lookahead = 1.0f;
        vise::CompressorEngine mono, stereo;
        mono.prepare (rate, s);
        stereo.prepare (rate, s);
        mono.reset();
        stereo.reset();

        constexpr int block = 200;
        juce::AudioBuffer<float> one (1, block), two (2, block);
        for (int start = 0; start < 4000; start += block)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto x = 0.5f * std::sin (0.011f * (float) (start + i)) * (start < 2000 ? 1.0f : 0.05f);
                one.setSample (0, i, x);
                two.setSample (0, i, x);
                two.setSample (1, i, x);
            }
            mono.process (one, nullptr, s, start == 0, nullptr);
            stereo.process (two, nullptr, s, start == 0, nullptr);
            for (int i = 0; i < block; ++i)
            {
                ASSERT_EQ (one.getSample (0, i), two.getSample (0, i)) << "style " << style << " sample " << start + i;
                ASSERT_EQ (two.getSample (1, i), two.getSample (0, i)) << "style " << style << " sample " << start + i;
            }
        }
        EXPECT_GT (mono.getGainReduction (0), 0.0f) << style;
    }
}
} // namespace

namespace
{
constexpr double hostRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr double toneHz[] = { 100.0, 300.0, 1000.0, 3000.0, 10000.0 };

// Every tone makes whole cycles in this window at every rate, so a plain transform over it
// measures the fundamental and its harmonics without leakage.
constexpr double windowSeconds = 0.2;

double amplitudeOver (const std::vector<float>& x, double fs, double hz)
{
    return amplitudeOfLast (x, (size_t) std::lround (windowSeconds * fs), fs, hz);
}

struct SineRun
{
    std::vector<float> in, out; // the left channel
};

// A -6 dBFS sine 12 dB over the threshold, settled.
SineRun steadySine (int style, double fs, double hz, float colour = 0.0f)
{
    auto s = plain (style);
    s.color = colour;
    s.threshold = -18.0f;
    s.ratio = 4.0f;
    s.knee = 6.0f;
    Harness h (s, fs);
    const auto amplitude = dbToGain (-6.0f);
    h.run ((int) std::lround (1.2 * fs), [=] (int i, int ch)
           { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / fs + ch); },
           {},
           512);
    return { h.input[0], h.output[0] };
}

double toDecibels (double ratio) { return 20.0 * std::log10 (ratio); }

// Vintage's gain on the tones of toneHz at 44.1 kHz as producers know it, from the engine whose
// detector heard the grit one sample late there (in dB, measured as steadySine is).
constexpr double vintageGainAt44k1Db[] = { -9.1107, -9.1429, -9.6414, -10.5256, -10.2548 };

// A mix rendered at 96 kHz must sound as it did at 44.1 kHz: in every style the steady gain on a
// sine is the same at every host rate, within 0.05 dB, from 100 Hz to 10 kHz: Vintage's that of
// its 44.1 kHz sound, the other styles' their 48 kHz one.
TEST (EngineRates, SteadyGainIsTheSameAtEveryRate)
{
    for (int style = 0; style < vise::numStyles; ++style)
        for (size_t t = 0; t < std::size (toneHz); ++t)
        {
            const auto hz = toneHz[t];
            const auto gainAt = [&] (double fs)
            {
                const auto h = steadySine (style, fs, hz);
                return toDecibels (amplitudeOver (h.out, fs, hz) / amplitudeOver (h.in, fs, hz));
            };
            const auto vintage = style == vise::styleIndex (vise::Style::vintage);
            const auto reference = vintage ? vintageGainAt44k1Db[t] : gainAt (48000.0);
            for (const auto fs : hostRates)
            {
                const auto db = gainAt (fs);
                if (vintage)
                    std::printf ("Vintage %.0f Hz at %.0f Hz: %.4f dB (%+.4f)\n", hz, fs, db, db - reference);
                EXPECT_NEAR (db, reference, 0.05) << "style " << style << ", " << hz << " Hz at " << fs << " Hz";
            }
        }
}

// Vintage's grit and the colour run at the same internal rate at every host rate (fewer stages
// at higher rates), so a 1 kHz tone carries the same harmonics at all of them, with and without
// colour: 2 to 5 within 0.1 dB against the fundamental; 6 and 7, 60 dB and more below it, within
// 1 dB (they follow how finely the peak detector's samples meet the tone's peaks).
TEST (EngineRates, HarmonicsAreTheSameAtEveryRate)
{
    constexpr double hz = 1000.0;
    for (const auto colour : { 0.0f, 100.0f })
    {
        const auto harmonicsAt = [colour] (double fs)
        {
            const auto h = steadySine (vise::styleIndex (vise::Style::vintage), fs, hz, colour);
            const auto fundamental = amplitudeOver (h.out, fs, hz);
            std::vector<double> db;
            for (int k = 2; k <= 7; ++k)
                db.push_back (toDecibels (amplitudeOver (h.out, fs, k * hz) / fundamental));
            return db;
        };
        const auto reference = harmonicsAt (48000.0);
        for (const auto fs : hostRates)
        {
            const auto db = harmonicsAt (fs);
            for (size_t k = 0; k < db.size(); ++k)
                EXPECT_NEAR (db[k], reference[k], k < 4 ? 0.1 : 1.0) << "harmonic " << k + 2 << " at " << fs << " Hz, colour " << colour;
        }
    }
}

// The stages' internal rates: 4x and 8x of a 44.1 or 48 kHz host, and as many fewer stages as
// the host's rate doubles that.
TEST (EngineRates, HarmonicStagesRunAtOneInternalRate)
{
    for (const auto fs : hostRates)
    {
        vise::OutputStage output;
        output.prepare (fs, {});
        const auto family = std::fmod (fs, 44100.0) == 0.0 ? 44100.0 : 48000.0;
        EXPECT_EQ (fs * output.getGritOversampling(), 4.0 * family) << fs;
        EXPECT_EQ (fs * output.getColourOversampling(), 8.0 * family) << fs;
    }
}
} // namespace

namespace
{
// Loud material, then silence long enough to settle, then loud again from the middle of a block.
float loudThenSilentThenLoud (int i, int ch, int silenceFrom, int silenceTo)
{
    if (i >= silenceFrom && i < silenceTo)
        return 0.0f;
    const auto noise = (float) ((((unsigned) (i * 2 + ch) * 1103515245u + 12345u) >> 16) & 0x7fffu) / 16384.0f - 1.0f;
    const auto t = (float) i / (float) rate;
    return 0.5f * std::sin (6.2831853f * 220.0f * t + (float) ch) + 0.3f * noise * ((i / 2400) % 2 == 0 ? 1.0f : 0.0f);
}

// An instance whose input and state are silent rests: it skips its blocks and produces what it
// would have produced, sample for sample within 1e-7 (through the wake on the first loud sample
// too), and the same history records, in every style, with colour, lookahead and auto release,
// and with a key that keeps sounding while the main input is silent (which must not rest).
TEST (CompressorEngine, SilenceRestsAndWakesAsIfItHadRun)
{
    constexpr int block = 256, silenceFrom = 12000, silenceTo = 2 * 48000 + 77, length = silenceTo + 12000;
    struct Case
    {
        int style;
        float colour, lookahead;
        bool autoRelease, keyed;
    };
    std::vector<Case> cases;
    for (int style = 0; style < vise::numStyles; ++style)
    {
        cases.push_back ({ style, 0.0f, 0.0f, false, false });
        cases.push_back ({ style, 50.0f, 5.0f, true, false });
    }
    cases.push_back ({ vise::styleIndex (vise::Style::glue), 0.0f, 0.0f, false, true });

    for (const auto& c : cases)
    {
        auto s = plain (c.style);
        s.threshold = -20.0f;
        s.color = c.colour;
        s.lookahead = c.lookahead;
        s.autoRelease = c.autoRelease;
        s.externalSc = c.keyed;
        Harness resting (s), running (s);
        running.engine.setRestAllowed (false);

        const auto main = [] (int i, int ch)
        { return loudThenSilentThenLoud (i, ch, silenceFrom, silenceTo); };
        const auto key = [&c, main] (int i, int ch)
        { return c.keyed ? main (i % silenceFrom, ch) : 0.0f; };
        int restingBlocks = 0;
        for (int start = 0; start < length; start += block)
        {
            resting.run (block, main, key, block);
            running.run (block, main, key, block);
            restingBlocks += resting.engine.isResting() ? 1 : 0;
            ASSERT_FALSE (running.engine.isResting());
        }

        const auto what = "style " + std::to_string (c.style) + (c.colour > 0 ? ", colour" : "") + (c.keyed ? ", keyed" : "");
        if (c.keyed)
            EXPECT_EQ (restingBlocks, 0) << what;
        else
            EXPECT_GT (restingBlocks, (silenceTo - silenceFrom) / block / 3) << what;
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < resting.output[ch].size(); ++i)
                ASSERT_NEAR (resting.output[ch][i], running.output[ch][i], 1e-7f) << what << ", channel " << ch << ", sample " << i;

        std::vector<vise::MeterRecord> records[2];
        resting.meter.read ([&] (const vise::MeterRecord& r)
                            { records[0].push_back (r); });
        running.meter.read ([&] (const vise::MeterRecord& r)
                            { records[1].push_back (r); });
        ASSERT_EQ (records[0].size(), records[1].size()) << what;
        for (size_t i = 0; i < records[0].size(); ++i)
        {
            EXPECT_NEAR (records[0][i].inputDb, records[1][i].inputDb, 1e-4f) << what << ", record " << i;
            EXPECT_NEAR (records[0][i].outputDb, records[1][i].outputDb, 1e-4f) << what << ", record " << i;
            EXPECT_NEAR (records[0][i].gainReductionDb, records[1][i].gainReductionDb, 1e-4f) << what << ", record " << i;
        }
    }
}
} // namespace

namespace
{
double largestSecondDifference (const std::vector<float>& x, size_t from)
{
    double worst = 0.0;
    for (auto i = from + 2; i < x.size(); ++i)
        worst = std::max (worst, std::abs ((double) x[i] - 2.0 * x[i - 1] + x[i - 2]));
    return worst;
}

// Automation that changes once per block reaches the audio through the engine's smoothing: with
// the threshold swept from -40 to 0 dB over 4 s in blocks of 1024, on a 200 Hz sine at -6 dBFS,
// no style puts a kink at the block starts (second difference at most 1.3 times the input's).
TEST (CompressorEngine, PerBlockAutomationLeavesNoKinks)
{
    constexpr int block = 1024;
    constexpr double sweepSeconds = 4.0;
    const auto amplitude = dbToGain (-6.0f);
    for (int style = 0; style < vise::numStyles; ++style)
    {
        EngineSettings s;
        s.style = style;
        s.threshold = -40.0f;
        Harness h (s);
        const auto sine = [amplitude] (int i, int)
        { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / rate); };
        h.run (block * 24, sine, {}, block); // settled before the sweep
        const auto sweepStart = (size_t) h.position;
        const auto blocks = (int) (sweepSeconds * rate / block);
        for (int b = 0; b < blocks; ++b)
        {
            h.settings.threshold = -40.0f + 40.0f * (float) (b + 1) / (float) blocks;
            h.run (block, sine, {}, block);
        }
        const auto ratio = largestSecondDifference (h.output[0], sweepStart) / largestSecondDifference (h.input[0], sweepStart);
        EXPECT_LE (ratio, 1.3) << "style " << style;
    }
}
} // namespace

namespace
{
// An engine that rested long ago and takes over a running one at a style change takes over how
// long that one has heard silence too: with a silent key the detector has long settled, and the
// lookahead line still holds a click that must come out.
TEST (CompressorEngine, TakingOverARunningEngineEndsItsRest)
{
    auto s = plain (vise::styleIndex (vise::Style::clean));
    s.lookahead = 20.0f;
    s.externalSc = true;
    constexpr int block = 64;
    const auto silentKey = [] (int, int)
    { return 0.0f; };
    Harness idle (s), running (s), reference (s);
    idle.run (48000, {}, silentKey, block); // rests
    ASSERT_TRUE (idle.engine.isResting());

    const auto tone = [] (int i, int)
    { return i < 23000 ? 0.5f * std::sin (0.05f * (float) i) : i == 24000 ? 0.5f
                                                                          : 0.0f; };
    running.run (24000 + 2 * block, tone, silentKey, block);
    reference.run (24000 + 2 * block, tone, silentKey, block);

    idle.engine.copyStateFrom (running.engine);
    idle.position = running.position;
    idle.output[0].clear();
    reference.output[0].clear();
    idle.run (4800, tone, silentKey, block);
    reference.run (4800, tone, silentKey, block);
    ASSERT_EQ (idle.output[0].size(), reference.output[0].size());
    for (size_t i = 0; i < idle.output[0].size(); ++i)
        ASSERT_EQ (idle.output[0][i], reference.output[0][i]) << i;
}
} // namespace

namespace
{
// What the settings give (here the auto makeup, which Opto's feedback curve solves for) is kept
// while they stay: it must follow every change, and an engine that took over another's state at
// a style change must go on with its own settings' value, not the one it took over.
TEST (CompressorEngine, AutoMakeupFollowsTheSettingsAndSurvivesATakeover)
{
    const auto tone = [] (int i, int)
    { return 0.3f * std::sin (0.02f * (float) i); };
    const auto withMakeup = [] (vise::Style style, float threshold)
    {
        auto s = plain (vise::styleIndex (style));
        s.autoMakeup = true;
        s.threshold = threshold;
        return s;
    };
    const auto madeUp = [&] (vise::Style style, float threshold)
    {
        Harness h (withMakeup (style, threshold));
        h.run (64, tone, {}, 64);
        return h.engine.getAutoMakeupDb();
    };

    Harness opto (withMakeup (vise::Style::opto, -30.0f)), clean (withMakeup (vise::Style::clean, -20.0f));
    opto.run (640, tone, {}, 64);
    clean.run (640, tone, {}, 64);
    const auto optoDb = opto.engine.getAutoMakeupDb();
    ASSERT_NE (optoDb, clean.engine.getAutoMakeupDb());

    opto.engine.copyStateFrom (clean.engine);
    opto.run (64, tone, {}, 64);
    EXPECT_EQ (opto.engine.getAutoMakeupDb(), optoDb);

    struct Change
    {
        const char* what;
        void (*apply) (vise::EngineSettings&);
    };
    const Change changes[] = {
        { "threshold", [] (vise::EngineSettings& s)
          { s.threshold = -12.0f; } },
        { "ratio", [] (vise::EngineSettings& s)
          { s.ratio = 8.0f; } },
        { "range", [] (vise::EngineSettings& s)
          { s.range = 3.0f; } },
        { "external sidechain", [] (vise::EngineSettings& s)
          { s.externalSc = true; } },
    };
    for (const auto& change : changes)
    {
        Harness h (withMakeup (vise::Style::opto, -30.0f));
        h.run (640, tone, {}, 64);
        change.apply (h.settings);
        h.run (64, tone, {}, 64);

        Harness fresh (h.settings);
        fresh.run (64, tone, {}, 64);
        EXPECT_EQ (h.engine.getAutoMakeupDb(), fresh.engine.getAutoMakeupDb()) << change.what;
        EXPECT_NE (h.engine.getAutoMakeupDb(), madeUp (vise::Style::opto, -30.0f)) << change.what;
    }
}
} // namespace
