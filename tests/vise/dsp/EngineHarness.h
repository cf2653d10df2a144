#pragma once

#include "vise/dsp/CompressorEngine.h"
#include "vise/dsp/MeterFeed.h"

#include <cmath>
#include <functional>
#include <vector>

namespace engine_test
{
constexpr double rate = 48000.0;

/** A steady level for any detector: the sign alternates every sample, so |x| never moves and the
    sidechain high-pass passes it at unity. */
inline float nyquist (int i, float amplitude)
{
    return (i & 1) != 0 ? -amplitude : amplitude;
}

inline float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

/** Amplitude of the component at hz over the last n samples of x (one bin of a transform: exact
    when the signal repeats within n samples, or over a window long enough for the leakage). */
inline double amplitudeOfLast (const std::vector<float>& x, size_t n, double fs, double hz)
{
    const auto start = x.size() - n;
    const auto w = juce::MathConstants<double>::twoPi * hz / fs;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        re += (double) x[start + i] * std::cos (w * (double) i);
        im += (double) x[start + i] * std::sin (w * (double) i);
    }
    return 2.0 * std::hypot (re, im) / (double) n;
}

/** Settings with a hard knee and no makeup, so targets are easy to derive by hand. */
inline vise::EngineSettings plain (int style)
{
    vise::EngineSettings s;
    s.style = style;
    s.knee = 0.0f;
    s.autoMakeup = false;
    s.lookahead = 0.0f;
    s.attack = 10.0f;
    s.release = 100.0f;
    return s;
}

/** Drives one engine sample by sample (one-sample blocks) or in blocks and records what the
    tests look at. */
struct Harness
{
    using Source = std::function<float (int sample, int channel)>;

    explicit Harness (const vise::EngineSettings& s, double fs = rate) : settings (s)
    {
        engine.prepare (fs, settings);
        engine.reset();
        meter.prepare (fs);
    }

    /** Runs numSamples through the engine; `sc` may be empty for no sidechain. */
    void run (int numSamples, const Source& main, const Source& sc = {}, int blockSize = 1, int scChannels = 2)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::AudioBuffer<float> side (scChannels, blockSize);

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto count = std::min (blockSize, numSamples - start);
            buffer.setSize (2, count, false, false, true);
            side.setSize (scChannels, count, false, false, true);

            for (int i = 0; i < count; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto x = main ? main (position + i, ch) : 0.0f;
                    buffer.setSample (ch, i, x);
                    input[(size_t) ch].push_back (x);
                }
                for (int ch = 0; ch < scChannels; ++ch)
                    side.setSample (ch, i, sc ? sc (position + i, ch) : 0.0f);
            }

            engine.process (buffer, sc ? &side : nullptr, settings, first, &meter);
            first = false;

            for (int i = 0; i < count; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    output[(size_t) ch].push_back (buffer.getSample (ch, i));

            gr[0].push_back (engine.getGainReduction (0));
            gr[1].push_back (engine.getGainReduction (1));
            position += count;
        }
    }

    vise::EngineSettings settings;
    vise::CompressorEngine engine;
    vise::MeterFeed meter;
    bool first = true;
    int position = 0;
    std::vector<float> input[2], output[2], gr[2]; // gr: one entry per block
};
} // namespace engine_test
