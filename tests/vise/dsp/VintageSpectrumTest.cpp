#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
using namespace engine_test;

constexpr double spectrumRate = 44100.0;
constexpr double fundamental = 1000.0;

// Amplitude of the component at `hz` over the last second of `x`. A 1 kHz tone at 44.1 kHz
// repeats every 441 samples, so every harmonic and every alias (a multiple of 100 Hz) sits on a
// 1 Hz bin of a one-second transform and needs no window.
double amplitudeAt (const std::vector<float>& x, double hz)
{
    const auto n = (size_t) spectrumRate, start = x.size() - n;
    const auto w = juce::MathConstants<double>::twoPi * hz / spectrumRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        re += (double) x[start + i] * std::cos (w * (double) i);
        im += (double) x[start + i] * std::sin (w * (double) i);
    }
    return 2.0 * std::hypot (re, im) / (double) n;
}

bool nearAStrongHarmonic (int hz)
{
    const auto nearest = (hz + 500) / 1000 * 1000;
    return nearest >= 1000 && nearest <= 7000 && std::abs (hz - nearest) <= 200;
}

double toDb (double amplitude) { return 20.0 * std::log10 (std::max (amplitude, 1.0e-12)); }

// Vintage on a 1 kHz sine at -6 dBFS, 12 dB over the threshold: the grit's harmonics 2 to 7 (in
// dB against the fundamental) keep their levels within 0.5 dB, and whatever the oversampled grit
// folds back (multiples of 100 Hz that are no harmonic) stays below -90 dBFS. The level detector
// sees the tone's 441-sample sampling pattern, which puts sidebands 100 and 200 Hz either side of
// the strong harmonics (about -90 dBFS beside the fundamental): those are not aliases.
TEST (VintageSpectrum, HarmonicsKeepTheirLevelsAndNothingFoldsBack)
{
    // Measured on the engine whose feedback detector hears the grit in time with the wet signal
    // (as it does at every rate); hearing it as late as the oversampled grit comes, as before,
    // gave -31.00, -28.93, -47.74, -50.53, -65.23 and -70.35 dB with 0.6 dB more reduction.
    constexpr double pinnedHarmonicsDb[] = { -31.61, -29.06, -47.79, -50.00, -64.60, -71.48 };

    auto s = plain (vise::styleIndex (vise::Style::vintage));
    s.threshold = -18.0f;
    s.ratio = 4.0f;
    Harness h (s, spectrumRate);
    const auto amplitude = dbToGain (-6.0f);
    h.run ((int) (3 * spectrumRate), [amplitude] (int i, int ch)
           { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * fundamental * i / spectrumRate + ch); },
           {},
           512);

    const auto& out = h.output[0];
    const auto level = amplitudeAt (out, fundamental);
    for (int k = 2; k <= 7; ++k)
    {
        const auto db = toDb (amplitudeAt (out, k * fundamental) / level);
        std::printf ("harmonic %d: %.2f dB\n", k, db);
        EXPECT_NEAR (db, pinnedHarmonicsDb[k - 2], 0.5) << "harmonic " << k;
    }

    double worstAlias = 0.0, worstAt = 0.0;
    for (int hz = 100; hz < (int) spectrumRate / 2; hz += 100)
        if (hz % 1000 != 0)
            if (const auto a = amplitudeAt (out, hz); a > worstAlias && ! nearAStrongHarmonic (hz))
            {
                worstAlias = a;
                worstAt = hz;
            }
    std::printf ("largest alias: %.1f dBFS at %.0f Hz\n", toDb (worstAlias), worstAt);
    EXPECT_LT (toDb (worstAlias), -90.0) << worstAt << " Hz";
}
} // namespace
