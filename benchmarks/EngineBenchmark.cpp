#include "vise/ViseProcessor.h"
#include "vise/dsp/CompressorEngine.h"
#include "vise/dsp/FastMath.h"
#include "vise/dsp/HarmonicStage.h"
#include "vise/dsp/MeterFeed.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// This machine's neighbours come and go: with repetitions, the fastest run is the figure that
// shows the code rather than the load.
double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

void perFrame (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds per stereo frame (printed with an SI prefix, e.g. 12n = 12 ns).
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

enum Signal
{
    steady,
    silence,
    moving
};

// A -12 dBFS 1 kHz sine against threshold -30 dB at 2:1: about 9 dB of steady reduction in
// every style (the feedback styles settle at the same figure at 2:1). The moving signal swings
// its level by about 8 dB every few seconds, so the envelopes and the release stretch never settle.
void runEngine (benchmark::State& state, int style, float colour, Signal signal, double fs, int channels = 2)
{
    vise::EngineSettings s;
    s.style = style;
    s.threshold = -30.0f;
    s.ratio = 2.0f;
    s.lookahead = 2.0f;
    s.color = colour;

    vise::CompressorEngine engine;
    engine.prepare (fs, s);
    vise::MeterFeed meter;
    meter.prepare (fs);
    const auto period = static_cast<float> (fs / 1000.0); // a 1 kHz tone

    // Generated once, so the measured loop only copies.
    constexpr int length = 400 * blockSize;
    juce::AudioBuffer<float> source (2, length), buffer (channels, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const auto level = signal == silence ? 0.0f : signal == moving ? 0.25f * (0.6f + 0.4f * std::sin (0.0004f * (float) i))
                                                                           : 0.25f;
            source.setSample (ch, i, level * std::sin (juce::MathConstants<float>::twoPi * std::fmod ((float) i, period) / period + (float) ch));
        }

    int position = 0;
    auto next = [&]
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, blockSize);
        position = (position + blockSize) % length;
    };

    // Settle for five seconds so the steady state is measured.
    for (int k = 0; k < (int) (5 * fs) / blockSize; ++k)
    {
        next();
        engine.process (buffer, nullptr, s, k == 0, &meter);
        meter.read ([] (const vise::MeterRecord&) {});
    }

    for (auto _ : state)
    {
        next();
        engine.process (buffer, nullptr, s, false, &meter);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        if (meter.getNumReady() > 1000)
            meter.read ([] (const vise::MeterRecord&) {});
    }

    state.counters["gr_dB"] = engine.getGainReduction (0);
    perFrame (state);
}

void engine (benchmark::State& state)
{
    runEngine (state, static_cast<int> (state.range (0)), static_cast<float> (state.range (1)), static_cast<Signal> (state.range (2)), rate);
}

// A mono engine: per_frame is then the time per mono sample, to set against the stereo rows.
void engineMono (benchmark::State& state)
{
    runEngine (state, static_cast<int> (state.range (0)), static_cast<float> (state.range (1)), steady, rate, 1);
}

// One engine at a host rate (in Hz), steady: core_share is the share of a core a second of
// audio takes (per_frame times the rate).
void engineAtRate (benchmark::State& state)
{
    const auto fs = static_cast<double> (state.range (2));
    runEngine (state, static_cast<int> (state.range (0)), static_cast<float> (state.range (1)), steady, fs);
    state.counters["core_share"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize) / fs,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole processor while a style crossfade runs in every block (two engines).
void styleCrossfade (benchmark::State& state)
{
    vise::ViseProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    auto* style = processor.apvts.getParameter ("style");
    auto* threshold = processor.apvts.getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.0f));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int flip = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.13f * (float) i + (float) ch));

        if (! processor.isStyleFading())
        {
            flip ^= 1;
            style->setValueNotifyingHost (style->convertTo0to1 (flip != 0 ? 2.0f : 0.0f));
        }

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        if (processor.getMeterFeed().getNumReady() > 1000)
            processor.getMeterFeed().read ([] (const vise::MeterRecord&) {});
    }

    perFrame (state);
}

// The yardstick for the colour stage: JUCE's own 8x polyphase IIR oversampler (maximum quality,
// integer latency) around the same biased tanh residual, at the drive of colour 50 %, on the
// same stereo signal in blocks.
void juceOversampledColour (benchmark::State& state)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    Oversampling oversampling (2, 3, Oversampling::filterHalfBandPolyphaseIIR, true, true);
    oversampling.initProcessing (blockSize);

    const auto drive = std::pow (10.0f, (6.0f + 10.0f * 0.5f) / 20.0f);
    const auto bias = 0.35f;
    const auto tb = std::tanh (bias);
    const auto norm = 1.0f / ((1.0f - tb * tb) * drive);

    juce::AudioBuffer<float> buffer (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (juce::MathConstants<float>::twoPi * (float) ((position + i) % 48) / 48.0f + (float) ch));
        position += blockSize;

        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampling.processSamplesUp (block);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            auto* data = up.getChannelPointer (ch);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
            {
                const auto x = data[i];
                data[i] = (vise::fastmath::tanh (drive * x + bias) - tb) * norm - x;
            }
        }
        oversampling.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    perFrame (state);
}

// The harmonic stage alone at colour 50 %: 8x (colour) or 4x (grit) over blocks, or one sample
// at a time.
void harmonicStage (benchmark::State& state)
{
    const auto oversampling = static_cast<int> (state.range (0));
    const auto perSample = state.range (1) != 0;
    vise::HarmonicStage stage;
    stage.prepare (rate);
    stage.select (oversampling);
    stage.setShape (0.0f, 1.0f);
    stage.setBias (0.35f);
    const auto drive = std::pow (10.0f, (6.0f + 10.0f * 0.5f) / 20.0f);
    stage.setDrive (drive);

    // The same block every time (a 1 kHz sine at 48 kHz from phase 0), generated once.
    std::vector<float> source[2], left ((size_t) blockSize), right ((size_t) blockSize), drives ((size_t) blockSize, drive);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source[ch].push_back (0.25f * std::sin (juce::MathConstants<float>::twoPi * (float) (i % 48) / 48.0f + (float) ch));

    for (auto _ : state)
    {
        std::copy (source[0].begin(), source[0].end(), left.begin());
        std::copy (source[1].begin(), source[1].end(), right.begin());

        if (perSample)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                float v[2] = { left[(size_t) i], right[(size_t) i] };
                stage.process (v, 2);
                left[(size_t) i] = v[0];
                right[(size_t) i] = v[1];
            }
        }
        else
        {
            float* channels[2] = { left.data(), right.data() };
            stage.processBlock (channels, 2, blockSize, drives.data());
        }
        benchmark::DoNotOptimize (left.data());
    }

    perFrame (state);
}

void styles (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "style", "colour", "signal" });
    for (int style = 0; style < 5; ++style)
        for (const auto colour : { 0, 50 })
            b->Args ({ style, colour, steady });
    for (int style = 0; style < 5; ++style)
        b->Args ({ style, 0, moving });
    b->Args ({ 0, 0, silence });
    b->Args ({ 4, 50, silence });
    b->ComputeStatistics ("min", fastest);
}

BENCHMARK (engine)->Apply (styles);
BENCHMARK (engineMono)->ArgNames ({ "style", "colour" })->Args ({ 0, 0 })->Args ({ 0, 50 })->Args ({ 3, 0 })->Args ({ 4, 0 })->ComputeStatistics ("min", fastest);
BENCHMARK (engineAtRate)->ArgNames ({ "style", "colour", "rate" })->Args ({ 4, 50, 48000 })->Args ({ 4, 50, 96000 })->Args ({ 4, 50, 192000 })->Args ({ 0, 50, 192000 })->ComputeStatistics ("min", fastest);
BENCHMARK (harmonicStage)->ArgNames ({ "oversampling", "perSample" })->Args ({ 3, 0 })->Args ({ 2, 0 })->Args ({ 2, 1 })->ComputeStatistics ("min", fastest);
BENCHMARK (juceOversampledColour)->Name ("engine_reference/juce_oversampling_8x_colour")->ComputeStatistics ("min", fastest);
BENCHMARK (styleCrossfade)->ComputeStatistics ("min", fastest);
} // namespace
