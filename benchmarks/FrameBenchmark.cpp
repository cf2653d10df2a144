#include "tarrow/processor/TarrowProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// The fastest of the repetitions: the figure that shows the code rather than the neighbours' load.
double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

// A product that does nothing, so only the frame's own work is measured.
class NullProduct : public tarrow::TarrowProcessor
{
public:
    NullProduct() : TarrowProcessor (makeLayout(), "Null", {}, { true, false }) {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

protected:
    void prepareDsp (double, int) override { setDspLatency (64); }
    void processDsp (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*) override {}

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return layout;
    }
};

// Frame cost per stereo sample frame (the per_frame counter), 48 kHz, 512-sample blocks, in
// steady state: arg 0 = effect on, 1 = fully bypassed.
void frameSteadyState (benchmark::State& state)
{
    constexpr int blockSize = 512;
    NullProduct product;
    product.bypassParam->setValueNotifyingHost (state.range (0) != 0 ? 1.0f : 0.0f);
    product.setRateAndBufferSizeDetails (48000.0, blockSize);
    product.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);

    const auto refill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    };

    refill();
    for (int i = 0; i < 200; ++i) // past every ramp
        product.processBlock (buffer, midi);

    for (auto _ : state)
    {
        product.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (frameSteadyState)->ArgName ("bypassed")->Arg (0)->Arg (1)->ComputeStatistics ("min", fastest);
} // namespace
