/*
 * Builds the test signal sample by sample from a swelling tone and alternating drum hits; the
 * fixed random seed makes it repeatable.
 */
#include "DemoSignal.h"

namespace host
{
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    const auto length = juce::jmax (1, static_cast<int> (seconds * sampleRate));
    juce::AudioBuffer<float> out (2, length);
    juce::Random random (20261215);

    const auto beat = 0.5 * sampleRate; // 120 bpm
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;

        // Sustained tone: a fifth on 110 Hz, slowly swelling.
        const auto swell = 0.6 + 0.4 * std::sin (twoPi * 0.25 * t);
        const auto tone = 0.12 * swell * (std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 165.0 * t));

        // Kick on every beat, a noise snare on the off-beats.
        const auto sinceBeat = std::fmod (static_cast<double> (i), beat) / sampleRate;
        // At 48 kHz a beat is 24000 samples, so sample 30000 lies in beat 1, a snare, 0.125 s
        // after its start.
        const auto beatIndex = static_cast<int> (i / beat);
        double hit = 0.0;

        if (beatIndex % 2 == 0)
            hit = 0.7 * std::exp (-sinceBeat * 18.0) * std::sin (twoPi * (50.0 + 90.0 * std::exp (-sinceBeat * 30.0)) * sinceBeat);
        else
            hit = 0.4 * std::exp (-sinceBeat * 28.0) * (random.nextDouble() * 2.0 - 1.0);

        // The tone peaks below 0.18 and the hit at or below 0.7, so the sum stays under full
        // scale.
        out.setSample (0, i, static_cast<float> (tone + hit));
        out.setSample (1, i, static_cast<float> (0.9 * tone + hit));
    }

    return out;
}
} // namespace host
