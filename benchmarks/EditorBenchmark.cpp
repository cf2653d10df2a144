#include "vise/ViseProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** Opens the compressor's editor, paints it once into a software image as a window's first paint
    does, and closes it. */
void openPaintAndClose (vise::ViseProcessor& processor, juce::Image& image)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    benchmark::DoNotOptimize (image.getPixelAt (400, 300));
}

void runEditorOpening (benchmark::State& state)
{
    vise::ViseProcessor processor;
    juce::Image image (juce::Image::ARGB, 820, 600, true, juce::SoftwareImageType());

    for (auto _ : state)
        openPaintAndClose (processor, image);
}
} // namespace

// With the caches warm, as from the second opening on.
static void BM_EditorOpenClose (benchmark::State& state) { runEditorOpening (state); }
BENCHMARK (BM_EditorOpenClose)->Unit (benchmark::kMillisecond);

// The first opening in a process, with nothing cached yet: run it on its own
// (--benchmark_filter=BM_EditorFirstOpen) so that no other benchmark has warmed the caches.
static void BM_EditorFirstOpen (benchmark::State& state) { runEditorOpening (state); }
BENCHMARK (BM_EditorFirstOpen)->Iterations (1)->Unit (benchmark::kMillisecond);
