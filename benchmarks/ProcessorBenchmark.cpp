#include "vise/ViseProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// Whole processBlock of the compressor, stereo, 48 kHz; reports time per stereo sample frame.
// The short blocks show what each block costs beyond its samples.
void processorBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    vise::ViseProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    // Fresh noise in every block (a block processed again and again in place falls towards
    // silence, which the engine skips), drawn once so that the loop only copies.
    constexpr int sourceLength = 1 << 16;
    juce::AudioBuffer<float> source (2, sourceLength), buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sourceLength; ++i)
            source.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, blockSize);
        position = (position + blockSize) % (sourceLength - blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds per stereo frame (printed with an SI prefix, e.g. 3.2n = 3.2 ns).
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (processorBlock)->Arg (16)->Arg (32)->Arg (64)->Arg (256)->Arg (512);
} // namespace
