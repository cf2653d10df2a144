#include "tarrow/params/ParamMakers.h"
#include "tarrow/processor/LevelMeterSource.h"
#include "tarrow/ui/CachedDrawing.h"
#include "tarrow/ui/CachedShadow.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Knob.h"
#include "tarrow/ui/OpaqueCopy.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/ToggleChip.h"
#include "tarrow/ui/basalt/Finishes.h"
#include "tarrow/ui/basalt/OutputStrip.h"
#include "tarrow/ui/basalt/Plate.h"

#include <benchmark/benchmark.h>

// What a plate costs the first time (render) and every later paint (cached draw).
static void BM_PlateRender (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (tarrow::basalt::renderPlate (300, 200, 2.0f, 5, 1));
}
BENCHMARK (BM_PlateRender)->Unit (benchmark::kMillisecond);

static void BM_PlateCachedDraw (benchmark::State& state)
{
    juce::Image target (juce::Image::ARGB, 820, 600, true);
    tarrow::CachedDrawing cached;
    const juce::Rectangle<float> area (40.0f, 40.0f, 300.0f, 200.0f);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        cached.draw (g, nullptr, tarrow::basalt::plateExtent (area), "plate", [&] (juce::Graphics& pg)
                     { tarrow::basalt::drawPlate (pg, nullptr, area, 5, 1); });
    }

    state.counters["renders"] = cached.getRenders();
}
BENCHMARK (BM_PlateCachedDraw)->Unit (benchmark::kMicrosecond);

static void BM_CeramicDial (benchmark::State& state)
{
    juce::Image target (juce::Image::ARGB, 120, 120, true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        tarrow::basalt::drawCeramicDial (g, { 60.0f, 55.0f }, 26.0f, 0.4f, true, 0.0f);
    }
}
BENCHMARK (BM_CeramicDial)->Unit (benchmark::kMicrosecond);

static void BM_ChipPaint (benchmark::State& state)
{
    tarrow::Accent accent;
    tarrow::applySkin (tarrow::Skin::basalt, accent);
    tarrow::ToggleChip chip ("Delta");
    chip.setBounds (0, 0, 84, 22);
    juce::Image target (juce::Image::ARGB, 84, 22, true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        chip.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_ChipPaint)->Unit (benchmark::kMicrosecond);

static void BM_SnappedFittedText (benchmark::State& state)
{
    juce::Image target (juce::Image::ARGB, 600, 32, true);
    const auto font = tarrow::uiFont (13.0f);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        tarrow::drawFittedTextSnapped (g, "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset", { 14, 2, 560, 30 }, juce::Justification::centredLeft, 1);
    }
}
BENCHMARK (BM_SnappedFittedText)->Unit (benchmark::kMicrosecond);

// A basalt knob as the plates draw it, every frame it moves.
static void BM_KnobPaint (benchmark::State& state)
{
    tarrow::Accent accent;
    tarrow::applySkin (tarrow::Skin::basalt, accent);
    auto param = tarrow::params::decibels ("threshold", "Threshold", -60.0f, 0.0f, -18.0f);
    tarrow::Knob knob (*param, nullptr, "Threshold");
    knob.setBounds (0, 0, 64, 106);
    juce::Image target (juce::Image::ARGB, 64, 106, true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        knob.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_KnobPaint)->Unit (benchmark::kMicrosecond);

// One frame of the output strip while audio plays: what the meter region repaint costs (the plate
// and its children come from their caches), at interface scales 1 and 2.
static void BM_StripFrame (benchmark::State& state)
{
    tarrow::Accent accent;
    tarrow::applySkin (tarrow::Skin::basalt, accent);
    const auto scale = (float) state.range (0);
    auto makeup = tarrow::params::decibels ("makeup", "Makeup", -12.0f, 24.0f, 0.0f);
    auto mix = tarrow::params::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);
    tarrow::Knob makeupKnob (*makeup, nullptr, "Makeup", tarrow::Knob::Style::bipolar);
    tarrow::Knob mixKnob (*mix, nullptr, "Mix");
    tarrow::basalt::LevelMeterSource source;
    tarrow::basalt::OutputStrip strip (source, { &makeupKnob, &mixKnob }, "Peak");
    strip.setBounds (0, 0, 76, 496);
    juce::Image target (juce::Image::ARGB, juce::roundToInt (76 * scale), juce::roundToInt (496 * scale), true);
    juce::AudioBuffer<float> block (2, 256);
    const auto area = strip.getMeterArea();
    int frame = 0;

    for (auto _ : state)
    {
        block.clear();
        block.setSample (0, 7, 0.2f + 0.1f * (float) (frame % 7));
        block.setSample (1, 9, 0.15f + 0.1f * (float) (frame++ % 5));
        source.addBlock (block);
        strip.advanceFrame (1.0f / 60.0f);

        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        strip.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_StripFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// What a frame of the history screen costs to put into a window's ARGB image (820 x 600 at
// 100 %): JUCE's image fill, which turns each RGB pixel into ARGB one at a time, against the
// row copy. Arg: 0 = JUCE, 1 = the row copy.
static void BM_OpaqueFrameIntoWindow (benchmark::State& state)
{
    const juce::Image frame (juce::Image::RGB, 732, 516, true);
    juce::Image window (juce::Image::ARGB, 820, 600, true);

    for (auto _ : state)
    {
        juce::Graphics g (window);
        const auto at = juce::AffineTransform::translation (0.0f, 52.0f);
        if (state.range (0) == 0)
            g.drawImageTransformed (frame, at);
        else
            tarrow::drawOpaqueImage (g, frame, at);
    }
}
BENCHMARK (BM_OpaqueFrameIntoWindow)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// A cached picture (translucent: a plate's shadow margin, the readout) blended into the window:
// JUCE's fill through an edge table against the blend of our own. Arg: 0 = JUCE, 1 = ours.
static void BM_PictureIntoWindow (benchmark::State& state)
{
    juce::Image picture (juce::Image::ARGB, 584, 197, true);
    {
        juce::Graphics g (picture);
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.8f), 292.0f, 98.0f, juce::Colours::black.withAlpha (0.0f), 0.0f, 0.0f, true });
        g.fillAll();
    }
    juce::Image window (juce::Image::ARGB, 820, 600, true);

    for (auto _ : state)
    {
        juce::Graphics g (window);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const auto at = juce::AffineTransform::translation (74.0f, 327.0f);
        if (state.range (0) == 0)
            g.drawImageTransformed (picture, at);
        else
            tarrow::drawPicture (g, picture, at);
    }
}
BENCHMARK (BM_PictureIntoWindow)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
