#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace engine_test;

constexpr double spectrumRate = 44100.0;

// Amplitude of the component at `hz` over the last second of `x`. The tones below repeat within
// 441 samples at 44.1 kHz, so every harmonic, every alias and every sideband of the gain's
// movement sits on a multiple of 100 Hz, a bin of a one-second transform: no window is needed.
double amplitudeAt (const std::vector<float>& x, double hz)
{
    return amplitudeOfLast (x, (size_t) spectrumRate, spectrumRate, hz);
}

double toDb (double amplitude) { return 20.0 * std::log10 (std::max (amplitude, 1.0e-12)); }

// Vintage on a sine at -6 dBFS, 12 dB over the threshold, settled: the left output.
std::vector<float> vintageOn (double hz)
{
    auto s = plain (vise::styleIndex (vise::Style::vintage));
    s.threshold = -18.0f;
    s.ratio = 4.0f;
    Harness h (s, spectrumRate);
    const auto amplitude = dbToGain (-6.0f);
    h.run ((int) (3 * spectrumRate), [amplitude, hz] (int i, int ch)
           { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / spectrumRate + ch); },
           {},
           512);
    return h.output[0];
}

// The grit's harmonics 2 to 7 of a 1 kHz tone (in dB against the fundamental) keep the levels
// they had before the envelope was band-limited, when the detector heard the grit as late as
// the oversampled grit came at 44.1 kHz (as it hears it now at every rate): 2 to 5 within
// 0.5 dB. The 6th and 7th, 65 and 70 dB below the tone, draw on the sharp rise of the envelope
// at each peak, which the band-limiting stages round off (0.79 and 2.29 dB lower; every setting
// of the stages that gave them back let the 15 kHz tone's lines rise above -100 dBFS).
TEST (VintageSpectrum, HarmonicsKeepTheirLevels)
{
    struct Harmonic
    {
        int k;
        double db, tolerance;
    };
    constexpr Harmonic reference[] = { { 2, -30.99, 0.5 }, { 3, -28.93, 0.5 }, { 4, -47.74, 0.5 }, { 5, -50.53, 0.5 }, { 6, -65.23, 1.0 }, { 7, -70.36, 2.5 } };

    const auto out = vintageOn (1000.0);
    const auto fundamental = amplitudeAt (out, 1000.0);
    for (const auto& h : reference)
    {
        const auto db = toDb (amplitudeAt (out, h.k * 1000.0) / fundamental);
        std::printf ("harmonic %d: %.2f dB (%+.2f)\n", h.k, db, db - h.db);
        EXPECT_NEAR (db, h.db, h.tolerance) << "harmonic " << h.k;
    }
}

// Every line below the band's edge that is no harmonic of the tone (what the oversampled grit
// folds back, and the sidebands of the gain's movement with the pattern of the tone's samples)
// stays at or below -100 dBFS. On the high tones every harmonic lies above the band, so only
// the tone itself (and 20 kHz beside 10 kHz) is left out. On the 1 kHz tone the lines within
// 200 Hz of its strong harmonics are left out too: its 441-sample pattern moves the peak
// detector's reading, a sound of 44.1 kHz alone (-90 dBFS at 1.1 kHz, as before the envelope
// was band-limited; at 48 kHz the pattern is one cycle and the lines fall on the harmonics).
TEST (VintageSpectrum, NothingFoldsBack)
{
    const auto besideAStrongHarmonic = [] (double tone, int hz)
    {
        const auto nearest = std::round (hz / tone) * tone;
        return tone < 5000.0 && nearest <= 7.0 * tone && std::abs (hz - nearest) <= 200.0;
    };
    for (const auto tone : { 1000.0, 10000.0, 15000.0 })
    {
        const auto out = vintageOn (tone);
        double worst = 0.0;
        int worstAt = 0;
        for (int hz = 100; hz < (int) spectrumRate / 2; hz += 100)
            if (std::fmod ((double) hz, tone) != 0.0 && ! besideAStrongHarmonic (tone, hz))
                if (const auto a = amplitudeAt (out, hz); a > worst)
                {
                    worst = a;
                    worstAt = hz;
                }
        std::printf ("%.0f Hz tone: largest other line %.1f dBFS at %d Hz\n", tone, toDb (worst), worstAt);
        EXPECT_LE (toDb (worst), -100.0) << tone << " Hz tone, at " << worstAt << " Hz";
    }
}
} // namespace
