#include "support/MessagePump.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double frameRate = 48000.0;
constexpr int frameBlock = 256;

float tone (juce::int64 n) { return 0.5f * std::sin (0.031f * static_cast<float> (n)); }

struct Session
{
    vise::ViseProcessor processor;
    juce::int64 sample = 0;
    std::function<float (juce::int64)> signal = tone;

    void set (const char* id, const juce::String& text)
    {
        auto* param = processor.apvts.getParameter (id);
        param->setValueNotifyingHost (param->getValueForText (text));
    }

    std::vector<float> run (int blocks)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, frameBlock);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < frameBlock; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, signal (sample + i));

            processor.processBlock (buffer, midi);
            for (int i = 0; i < frameBlock; ++i)
                out.push_back (buffer.getSample (0, i));
            sample += frameBlock;
        }

        return out;
    }
};

// The compressor inside the frame: bypassed output is the input delayed by exactly the reported
// latency (lookahead plus the colour stage); switching the effect on stays dry for that latency,
// then crossfades without a step.
TEST (ViseProcessorFrame, BypassIsLatencyAlignedAndSwitchingOnIsClickFree)
{
    Session s;
    s.set ("lookahead", "5 ms");
    s.set ("threshold", "-30 dB");
    s.set ("ratio", "8");
    s.set ("bypass", "On");
    s.processor.setRateAndBufferSizeDetails (frameRate, frameBlock);
    s.processor.prepareToPlay (frameRate, frameBlock);

    const auto latency = s.processor.getLatencySamples();
    EXPECT_GE (latency, 240);

    const auto bypassed = s.run (40);
    for (size_t n = 0; n < bypassed.size(); ++n)
        ASSERT_FLOAT_EQ (bypassed[n], n >= static_cast<size_t> (latency) ? tone (static_cast<juce::int64> (n) - latency) : 0.0f) << n;
    // The engine runs unheard while bypassed, so the history shows nothing of it.
    EXPECT_EQ (s.processor.getMeterFeed().getNumReady(), 0);

    s.set ("bypass", "Off");
    const auto start = s.sample;
    const auto on = s.run (40);

    // The engine ran while bypassed: the crossfade starts at once from the aligned dry signal.
    EXPECT_NEAR (on[0], tone (start - latency), 0.002f);

    // Once the crossfade is over the effect is audible: the level differs from the dry tone's.
    float settledPeak = 0.0f, peak = 0.0f;
    for (size_t n = static_cast<size_t> (latency + 1440 + 4000); n < on.size(); ++n)
        settledPeak = std::max (settledPeak, std::abs (on[n]));
    for (auto v : on)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (std::abs (settledPeak - 0.5f), 0.05f);
    EXPECT_GT (s.processor.getMeterFeed().getNumReady(), 0);

    // No step anywhere exceeds the steepest step of a tone at the output's peak level.
    float worst = 0.0f;
    for (size_t n = 1; n < on.size(); ++n)
        worst = std::max (worst, std::abs (on[n] - on[n - 1]));
    EXPECT_LE (worst, peak * 0.031f * 1.05f);
}

float steepestStep (const std::vector<float>& v, size_t from, size_t to)
{
    float worst = 0.0f;
    for (auto n = std::max<size_t> (from, 1); n < to; ++n)
        worst = std::max (worst, std::abs (v[n] - v[n - 1]));
    return worst;
}

// A host reset mid-playback clears the delays: after the splice onto the last output, what
// returns once the latency has passed must fade in, not step in.
TEST (ViseProcessorFrame, ResetDuringPlaybackNeverSteps)
{
    constexpr float amplitude = 0.3f, frequency = 200.0f;
    const auto sine = [=] (juce::int64 n)
    { return amplitude * std::sin (juce::MathConstants<float>::twoPi * frequency * static_cast<float> (n) / static_cast<float> (frameRate)); };
    const auto inputSteepest = amplitude * juce::MathConstants<float>::twoPi * frequency / static_cast<float> (frameRate);

    for (const auto* lookahead : { "0 ms", "5 ms", "20 ms" })
    {
        Session s;
        s.signal = sine;
        s.set ("lookahead", lookahead);
        s.set ("makeup", "-4.5 dB"); // the settled output about as loud as the input
        s.processor.setRateAndBufferSizeDetails (frameRate, frameBlock);
        s.processor.prepareToPlay (frameRate, frameBlock);

        auto out = s.run (200);
        const auto settledSteepest = steepestStep (out, out.size() - 9600, out.size());
        const auto boundary = out.size();
        s.processor.reset();
        const auto after = s.run (100);
        out.insert (out.end(), after.begin(), after.end());

        const auto limit = 1.1f * std::max (inputSteepest, settledSteepest);
        EXPECT_LE (steepestStep (out, boundary - 1, out.size()), limit)
            << "lookahead " << lookahead << ", latency " << s.processor.getLatencySamples();
    }
}

// Switching the effect on after a bypassed stretch never plays louder than both the dry tone and
// the settled compressed output.
TEST (ViseProcessorFrame, SwitchingTheEffectOnNeverOvershoots)
{
    constexpr float amplitude = 0.25118864f; // -12 dBFS
    constexpr int window = 480; // 10 ms, one period of the tone
    const auto hundredHz = [] (juce::int64 n)
    { return amplitude * std::sin (juce::MathConstants<float>::twoPi * 100.0f * static_cast<float> (n) / 48000.0f); };
    const auto rmsDb = [] (const std::vector<float>& v, size_t from)
    {
        double sum = 0.0;
        for (auto n = from; n < from + window; ++n)
            sum += static_cast<double> (v[n]) * v[n];
        return 10.0 * std::log10 (sum / window + 1e-30);
    };
    const auto dryDb = 20.0 * std::log10 (amplitude / std::sqrt (2.0));
    const auto secondBlocks = static_cast<int> (frameRate) / frameBlock;

    for (const auto* style : { "Clean", "Punch", "Glue", "Opto", "Vintage" })
    {
        for (const auto* attack : { "0.1 ms", "10 ms", "50 ms", "250 ms" })
        {
            Session s;
            s.signal = hundredHz;
            s.set ("threshold", "-30 dB");
            s.set ("ratio", "4");
            s.set ("attack", attack);
            s.set ("style", style);
            s.set ("bypass", "On");
            s.processor.setRateAndBufferSizeDetails (frameRate, frameBlock);
            s.processor.prepareToPlay (frameRate, frameBlock);
            s.run (3 * secondBlocks);

            s.set ("bypass", "Off");
            const auto on = s.run (4 * secondBlocks);
            const auto settledDb = rmsDb (on, on.size() - window);

            double loudest = -300.0;
            for (size_t n = 0; n + window < static_cast<size_t> (frameRate); n += 48)
                loudest = std::max (loudest, rmsDb (on, n));

            EXPECT_LE (loudest, std::max (dryDb, settledDb) + 0.5)
                << style << ", attack " << attack << ": dry " << dryDb << " dB, settled " << settledDb << " dB";
        }
    }
}

// The host hears of a lookahead change within 100 ms whichever thread made it, and never from
// the audio thread.
TEST (ViseProcessorFrameThreads, LookaheadChangesReachTheHostFromTheMessageThreadOnly)
{
    struct Watcher : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged && ! juce::MessageManager::existsAndIsCurrentThread())
                ++elsewhere;
        }
        std::atomic<int> elsewhere { 0 };
    };

    for (const auto audioRunning : { false, true })
    {
        Session s;
        s.processor.setRateAndBufferSizeDetails (frameRate, frameBlock);
        s.processor.prepareToPlay (frameRate, frameBlock);
        Watcher watcher;
        s.processor.addListener (&watcher);
        const auto expected = s.processor.getLatencySamples() + 480;

        std::atomic<bool> stop { false };
        std::thread audio ([&]
                           {
                               while (audioRunning && ! stop)
                                   s.run (1); });
        std::thread automation ([&]
                                { s.set ("lookahead", "10 ms"); });
        automation.join();

        const auto ms = testing_support::pumpMessagesUntil ([&]
                                                            { return s.processor.getLatencySamples() == expected; },
                                                            1000.0);
        stop = true;
        audio.join();

        EXPECT_GE (ms, 0.0) << "audio running " << audioRunning;
        EXPECT_LE (ms, 100.0) << "audio running " << audioRunning;
        EXPECT_EQ (watcher.elsewhere.load(), 0);
        s.processor.removeListener (&watcher);
    }
}
} // namespace
