#include "vise/ViseProcessor.h"

#include <benchmark/benchmark.h>

// Opening the compressor's editor (construction, layout and a first paint into a software image)
// and closing it, with the caches warm as they are from the second opening on.
static void BM_EditorOpenClose (benchmark::State& state)
{
    vise::ViseProcessor processor;
    juce::Image image (juce::Image::ARGB, 820, 600, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (400, 300));
    }
}
BENCHMARK (BM_EditorOpenClose)->Unit (benchmark::kMillisecond);
