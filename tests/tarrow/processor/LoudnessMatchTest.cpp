#include "tarrow/processor/LoudnessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using tarrow::LoudnessMatch;

TEST (LoudnessMatch, KWeightingAt48kHzReproducesTheTabulatedCoefficients)
{
    const auto shelf = LoudnessMatch::shelfCoefficients (48000.0);
    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1e-9);

    const auto highPass = LoudnessMatch::highPassCoefficients (48000.0);
    EXPECT_DOUBLE_EQ (highPass.b0, 1.0);
    EXPECT_DOUBLE_EQ (highPass.b1, -2.0);
    EXPECT_DOUBLE_EQ (highPass.b2, 1.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1e-9);
}

// Runs `seconds` of a 1 kHz sine (dry at 0.5, wet scaled by wetScale) through match in 512-sample
// blocks; returns the last wet output block's gain relative to the wet input.
struct MatchRun
{
    LoudnessMatch match;
    double rate;
    juce::int64 n = 0;

    explicit MatchRun (double r) : rate (r) { match.prepare (r); }

    void run (double seconds, float dryLevel, float wetLevel, bool on)
    {
        juce::AudioBuffer<float> dry (2, 512), wet (2, 512);
        const auto blocks = static_cast<int> (seconds * rate / 512);

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i, ++n)
            {
                const auto s = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * static_cast<double> (n) / rate));
                for (int ch = 0; ch < 2; ++ch)
                {
                    dry.setSample (ch, i, dryLevel * s);
                    wet.setSample (ch, i, wetLevel * s);
                }
            }

            match.process (dry, wet, 2, 512, on);
        }
    }
};

TEST (LoudnessMatch, LevelsAWetSignal6dBQuieterWithin0point1dBAfter10s)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        MatchRun run (rate);
        const auto quieter = std::pow (10.0f, -6.0f / 20.0f);

        run.run (0.45, 0.5f, 0.5f * quieter, true);
        EXPECT_NEAR (run.match.getMatchGainDb(), 0.0f, 1e-6f) << "the gain waits for 500 ms of measurement";

        run.run (10.0, 0.5f, 0.5f * quieter, true);
        EXPECT_NEAR (run.match.getMatchGainDb(), 6.0f, 0.1f) << rate;

        // Off: the gain glides back to unity, then the audio is left alone.
        run.run (20.0, 0.5f, 0.5f * quieter, false);
        EXPECT_EQ (run.match.getMatchGainDb(), 0.0f);
    }
}

TEST (LoudnessMatch, TheGateHoldsTheGainOnSilence)
{
    MatchRun run (48000.0);
    run.run (15.0, 0.5f, 0.25f, true);
    const auto held = run.match.getMatchGainDb();
    EXPECT_NEAR (held, 6.02f, 0.05f);

    run.run (6.0, 0.0f, 0.0f, true);
    EXPECT_NEAR (run.match.getMatchGainDb(), held, 0.05f);

    // Signal far below -70 LUFS on one side also holds it.
    run.run (6.0, 0.5f, 1e-5f, true);
    EXPECT_LT (run.match.getMatchGainDb(), 24.0f);
}

TEST (LoudnessMatch, TheGainNeverLeavesPlusMinus24dB)
{
    for (const auto wet : { 0.001f, 0.999f })
    {
        MatchRun run (48000.0);
        const auto dry = wet < 0.5f ? 0.9f : 0.0005f;
        double extreme = 0.0;

        for (int i = 0; i < 40; ++i)
        {
            run.run (0.5, dry, wet, true);
            extreme = std::max (extreme, std::abs (static_cast<double> (run.match.getMatchGainDb())));
        }

        EXPECT_LE (extreme, 24.0 + 1e-4);
        EXPECT_NEAR (std::abs (run.match.getMatchGainDb()), 24.0f, 0.1f);
    }
}

// The editor polls the published gain while the audio thread moves it: every value it reads is
// one the glide passed through, so they rise from 0 toward +6 dB and never step back.
TEST (LoudnessMatchThreads, TheEditorReadsTheGainAsItGlides)
{
    MatchRun run (48000.0);
    std::atomic<bool> done { false };
    const auto process = [&]
    {
        run.run (4.0, 0.5f, 0.25f, true);
        done = true;
    };
    std::thread audio (process);

    float previous = 0.0f;
    int stepsBack = 0;
    while (! done)
    {
        const auto db = run.match.getMatchGainDb();
        stepsBack += db < previous ? 1 : 0;
        previous = db;
    }
    audio.join();

    EXPECT_EQ (stepsBack, 0);
    EXPECT_GT (run.match.getMatchGainDb(), 3.0f);
    EXPECT_LT (run.match.getMatchGainDb(), 6.1f);
}
} // namespace
