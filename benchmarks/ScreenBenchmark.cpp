#include "vise/ViseProcessor.h"
#include "vise/ui/ScreenBackground.h"
#include "vise/ui/ViseScreen.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int screenWidth = 820, screenHeight = 516; // the editor's content area

/** Program material through a peak compressor (threshold -18 dB, 4:1, 80 ms release). Drums: a
    hit every 125 ms, accented every other one, over a steady bed, so that every record differs
    and the traces are steep. Otherwise a sustained part: a level swelling slowly by 6 dB. */
struct Program
{
    bool drums = true;
    int sample = 0;
    float env = 0.0f;

    void push (vise::MeterFeed& feed, int records)
    {
        constexpr float fs = 48000.0f, hitSeconds = 0.125f;
        const auto release = std::exp (-1.0f / (0.08f * fs));

        for (int i = 0; i < records * feed.getDecimation(); ++i, ++sample)
        {
            const auto t = (float) sample / fs;
            const auto sinceHit = std::fmod (t, hitSeconds);
            const auto accent = std::fmod (t, 2.0f * hitSeconds) < hitSeconds ? 0.9f : 0.45f;
            const auto swell = 0.35f * juce::Decibels::decibelsToGain (3.0f * std::sin (juce::MathConstants<float>::twoPi * 0.4f * t));
            const auto peak = drums ? accent * std::exp (-sinceHit / 0.04f) + 0.05f : swell;
            env = std::max (peak, env * release);
            const auto gainDb = -std::max (0.0f, 20.0f * std::log10 (env) + 18.0f) * 0.75f;
            feed.pushSample (peak, peak * juce::Decibels::decibelsToGain (gainDb), gainDb);
        }
    }
};

/** A screen of the editor's content size fed with a program's history, and a software image at
    the benchmark's scale (its first argument) to paint it into; drums when the second is 1. */
struct ScreenRig
{
    explicit ScreenRig (const benchmark::State& state)
        : scale ((float) state.range (0)),
          target (juce::Image::ARGB, (int) (screenWidth * scale), (int) (screenHeight * scale), true)
    {
        screen.setBounds (0, 0, screenWidth, screenHeight);
        feed.prepare (48000.0);
        program.drums = state.range (1) != 0;
        program.push (feed, 760);
    }

    void paint()
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        screen.paintEntireComponent (g, true);
    }

    const float scale;
    vise::ViseProcessor processor;
    vise::ViseScreen screen { processor };
    vise::MeterFeed& feed = processor.getMeterFeed();
    Program program;
    juce::Image target;
};
} // namespace

// One display frame at 60 Hz with two new records: drain, playhead, and the full paint of the
// three 721-point traces over the cached background, into a software image at the scale; drums
// (1) or a sustained part (0).
static void BM_ScreenFrame (benchmark::State& state)
{
    ScreenRig rig (state);
    const auto frame = [&]
    {
        rig.program.push (rig.feed, 2);
        rig.screen.advanceFrame (1.0 / 60.0);
        rig.paint();
    };

    // The first frame renders the background and lays the whole frame: the cache miss, measured
    // on its own below.
    frame();

    for (auto _ : state)
        frame();

    state.counters["backgroundRenders"] = rig.screen.getBackgroundRenders();
}
BENCHMARK (BM_ScreenFrame)->ArgsProduct ({ { 1, 2 }, { 1, 0 } })->ArgNames ({ "scale", "drums" })->Unit (benchmark::kMillisecond);

// The trace canvas's share of a frame: two new records drawn into the kept frame in the display
// frame's callback (drain, playhead, the three traces laid and stroked, the changed rows), after a
// paint has laid the background; no paint of the window.
static void BM_ScreenTraces (benchmark::State& state)
{
    ScreenRig rig (state);
    rig.paint();

    for (auto _ : state)
    {
        rig.program.push (rig.feed, 2);
        benchmark::DoNotOptimize (rig.screen.advanceFrame (1.0 / 60.0));
    }
}
BENCHMARK (BM_ScreenTraces)->ArgsProduct ({ { 1, 2 }, { 1, 0 } })->ArgNames ({ "scale", "drums" })->Unit (benchmark::kMicrosecond);

// The cache miss: the static layer rendered again (size, scale or range changed).
static void BM_ScreenBackgroundRender (benchmark::State& state)
{
    const auto scale = (float) state.range (0);

    for (auto _ : state)
        benchmark::DoNotOptimize (vise::ScreenBackground::render (screenWidth, screenHeight, scale, 12.0f));
}
BENCHMARK (BM_ScreenBackgroundRender)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
