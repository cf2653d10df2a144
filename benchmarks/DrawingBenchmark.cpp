#include "tarrow/ui/Palette.h"
#include "tarrow/ui/ShadowCache.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/ToggleChip.h"
#include "tarrow/ui/basalt/Finishes.h"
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
    tarrow::basalt::PlateCache cache;

    for (auto _ : state)
    {
        juce::Graphics g (target);
        tarrow::basalt::drawPlate (g, nullptr, { 40.0f, 40.0f, 300.0f, 200.0f }, 5, 1, cache);
    }

    state.counters["renders"] = cache.renders;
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
        tarrow::drawFittedTextSnapped (g, "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset",
                                       { 14, 2, 560, 30 }, juce::Justification::centredLeft, 1);
    }
}
BENCHMARK (BM_SnappedFittedText)->Unit (benchmark::kMicrosecond);
