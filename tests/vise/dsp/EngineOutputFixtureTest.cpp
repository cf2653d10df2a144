// A fixed set of renders through every style and the settings that pick different code paths,
// kept as hashes of the exact output bits and meter records: a restructuring of the engine must
// leave every one of them unchanged. Run with CORVEL_PRINT_ENGINE_HASHES=1 to print the table
// after a deliberate change of the sound, and with CORVEL_ENGINE_RENDERS=DIR to keep every
// render's output in DIR (the first run) or print the largest difference from the kept ones
// per style (later runs).

#include "vise/dsp/CompressorEngine.h"
#include "vise/dsp/EngineOutputHashes.h"
#include "vise/dsp/MeterFeed.h"
#include "vise/dsp/StyleTraits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double seconds = 0.4;
constexpr float twoPi = 6.2831853f;

enum class Signal
{
    demo,
    sineStairs,
    bursts,
    silence,
    externalSidechain
};
constexpr Signal signals[] = { Signal::demo, Signal::sineStairs, Signal::bursts, Signal::silence, Signal::externalSidechain };
const char* const signalNames[] = { "demo", "sine stairs", "bursts", "silence", "external sidechain" };

// A tone under kick-like and noise-like hits, slightly different per channel.
float demo (int i, int ch, float fs)
{
    const auto t = (float) i / fs;
    const auto tone = 0.12f * (std::sin (twoPi * 110.0f * t) + 0.5f * std::sin (twoPi * 165.0f * t));
    const auto beat = 0.125f;
    const auto since = std::fmod (t, beat);
    const auto beatIndex = (int) (t / beat);
    float hit;
    if (beatIndex % 2 == 0)
        hit = 0.7f * std::exp (-since * 18.0f) * std::sin (twoPi * (50.0f + 90.0f * std::exp (-since * 30.0f)) * since);
    else
    {
        const auto noise = (float) ((((unsigned) i * 1103515245u + 12345u) >> 16) & 0x7fffu) / 16384.0f - 1.0f;
        hit = 0.4f * std::exp (-since * 28.0f) * noise;
    }
    return (ch == 0 ? 1.0f : 0.9f) * tone + hit;
}

// A 1 kHz sine stepping through levels every 50 ms, from far below the threshold to near 0 dBFS.
float sineStairs (int i, int ch, float fs)
{
    static constexpr float levelsDb[] = { -50.0f, -30.0f, -20.0f, -10.0f, -3.0f, -25.0f, -6.0f, -40.0f };
    const auto step = (int) ((float) i / (0.05f * fs)) % 8;
    return std::pow (10.0f, levelsDb[step] / 20.0f) * std::sin (twoPi * 1000.0f * (float) i / fs + (float) ch);
}

// 20 ms bursts of 500 Hz every 90 ms, silence between.
float bursts (int i, int ch, float fs)
{
    const auto t = (float) i / fs;
    return std::fmod (t, 0.09f) < 0.02f ? 0.5f * std::sin (twoPi * 500.0f * t + 0.5f * (float) ch) : 0.0f;
}

struct RenderCase
{
    Signal signal;
    int style;
    float colour, lookahead;
    bool autoRelease;
    double rate;
};

std::uint64_t fnv (std::uint64_t h, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Renders the case in blocks of varying size with a change of attack, threshold, makeup and mix
// halfway (so the smoothers ramp), and hashes output, meter records and latency. The output
// samples are appended to `samples`.
std::uint64_t render (const RenderCase& c, std::vector<float>& samples)
{
    vise::EngineSettings s;
    s.style = c.style;
    s.threshold = -24.0f;
    s.ratio = 4.0f;
    s.attack = 10.0f;
    s.release = c.autoRelease ? 5.0f : 120.0f;
    s.autoRelease = c.autoRelease;
    s.lookahead = c.lookahead;
    s.scHighPass = 60.0f;
    s.link = 60.0f;
    s.color = c.colour;
    s.externalSc = c.signal == Signal::externalSidechain;

    vise::CompressorEngine engine;
    engine.prepare (c.rate, s);
    engine.reset();
    vise::MeterFeed meter;
    meter.prepare (c.rate);

    const auto fs = (float) c.rate;
    const auto length = (int) (seconds * c.rate);
    static constexpr int blockSizes[] = { 512, 100, 1, 333, 64, 7 };
    juce::AudioBuffer<float> main (2, 512), side (2, 512);
    std::uint64_t h = 14695981039346656037ull;

    for (int start = 0, b = 0; start < length; ++b)
    {
        const auto count = std::min (blockSizes[b % 6], length - start);
        main.setSize (2, count, false, false, true);
        side.setSize (2, count, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < count; ++k)
            {
                const auto i = start + k;
                float x = 0.0f, key = 0.0f;
                switch (c.signal)
                {
                    case Signal::demo:
                        x = demo (i, ch, fs);
                        break;
                    case Signal::sineStairs:
                        x = sineStairs (i, ch, fs);
                        break;
                    case Signal::bursts:
                        x = bursts (i, ch, fs);
                        break;
                    case Signal::silence:
                        break;
                    case Signal::externalSidechain:
                        x = 0.25f * std::sin (twoPi * 220.0f * (float) i / fs + (float) ch);
                        key = bursts (i, ch, fs);
                        break;
                }
                main.setSample (ch, k, x);
                side.setSample (ch, k, key);
            }

        if (start >= length / 2)
        {
            s.attack = 3.0f;
            s.threshold = -20.0f;
            s.makeup = 2.0f;
            s.mix = 80.0f;
        }

        engine.process (main, s.externalSc ? &side : nullptr, s, start == 0, &meter);
        for (int ch = 0; ch < 2; ++ch)
        {
            h = fnv (h, main.getReadPointer (ch), sizeof (float) * (size_t) count);
            samples.insert (samples.end(), main.getReadPointer (ch), main.getReadPointer (ch) + count);
        }
        meter.read ([&] (const vise::MeterRecord& r)
                    { h = fnv (h, &r, sizeof (r)); });
        start += count;
    }

    const auto latency = engine.getLatencySamples();
    return fnv (h, &latency, sizeof (latency));
}

std::vector<RenderCase> allCases()
{
    std::vector<RenderCase> cases;
    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto signal : signals)
            for (int style = 0; style < vise::numStyles; ++style)
                for (const auto colour : { 0.0f, 50.0f, 100.0f })
                    for (const auto lookahead : { 0.0f, 5.0f })
                        for (const auto autoRelease : { false, true })
                            cases.push_back ({ signal, style, colour, lookahead, autoRelease, rate });
    return cases;
}

// Keeps render i in dir, or returns its largest difference from the one kept there.
float keepOrCompare (const juce::File& dir, size_t i, const std::vector<float>& samples)
{
    const auto file = dir.getChildFile ("render-" + juce::String ((int) i) + ".f32");
    if (! file.existsAsFile())
    {
        file.replaceWithData (samples.data(), samples.size() * sizeof (float));
        return 0.0f;
    }

    juce::MemoryBlock kept;
    if (! file.loadFileAsData (kept) || kept.getSize() != samples.size() * sizeof (float))
        return std::numeric_limits<float>::infinity();
    const auto* old = static_cast<const float*> (kept.getData());
    float worst = 0.0f;
    for (size_t k = 0; k < samples.size(); ++k)
        worst = std::max (worst, std::abs (samples[k] - old[k]));
    return worst;
}

TEST (EngineOutputFixture, EveryRenderKeepsItsHash)
{
    const auto cases = allCases();
    const auto* rendersDir = std::getenv ("CORVEL_ENGINE_RENDERS");
    float worstPerStyle[vise::numStyles] {};
    std::vector<std::uint64_t> actual;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::vector<float> samples;
        actual.push_back (render (cases[i], samples));
        if (rendersDir != nullptr)
        {
            auto& worst = worstPerStyle[cases[i].style];
            worst = std::max (worst, keepOrCompare (juce::File (rendersDir), i, samples));
        }
    }

    if (rendersDir != nullptr)
        for (int style = 0; style < vise::numStyles; ++style)
            std::printf ("style %d: largest difference from the kept renders %.3g (%.1f dBFS)\n", style, (double) worstPerStyle[style], 20.0 * std::log10 (std::max (1.0e-30, (double) worstPerStyle[style])));

    if (const auto* print = std::getenv ("CORVEL_PRINT_ENGINE_HASHES"); print != nullptr && std::strcmp (print, "1") == 0)
    {
        for (size_t i = 0; i < actual.size(); ++i)
            std::printf ("0x%016llxull,%s", (unsigned long long) actual[i], i % 4 == 3 ? "\n" : " ");
        std::printf ("\n");
    }

    ASSERT_EQ (std::size (vise_test::engineOutputHashes), cases.size());
    int mismatches = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        if (actual[i] != vise_test::engineOutputHashes[i] && ++mismatches <= 20)
            ADD_FAILURE() << signalNames[(int) c.signal] << ", style " << c.style << ", colour " << c.colour
                          << ", lookahead " << c.lookahead << ", auto release " << c.autoRelease << ", " << c.rate << " Hz";
    }
    EXPECT_EQ (mismatches, 0);
}
} // namespace
