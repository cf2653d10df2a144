#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <limits>

namespace tarrow
{
/** Levels the wet signal to the dry signal's K-weighted loudness (BS.1770 weighting) over the
    last 3 s, within +/-24 dB, with a 1.5 s glide; used by the frame behind the Match chip.

    Thread safety: `prepare` on the audio-setup path, `process` and `clear` on the audio thread;
    `getMatchGainDb` from any thread (a single atomic).
*/
class LoudnessMatch
{
public:
    /** Biquad coefficients, a0 normalised to 1. */
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    /** The two K-weighting stages (high shelf, then the RLB high-pass) for a sample rate. */
    static Coefficients shelfCoefficients (double sampleRate);
    static Coefficients highPassCoefficients (double sampleRate);

    void prepare (double sampleRate);

    /** Levels up to two channels of `wet` against `dry`; touches nothing once off and settled. */
    void process (const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet, int numChannels, int numSamples, bool on) noexcept;

    /** Forgets the measurement; the gain and its target stay. */
    void clear() noexcept;

    float getMatchGainDb() const noexcept { return matchGainDb.load (std::memory_order_relaxed); }
    int getBlockLength() const noexcept { return blockLength; }

private:
    static constexpr int maxChannels = 2;
    static constexpr int ringSize = 30;

    struct Biquad
    {
        Coefficients c {};
        double s1 = 0.0, s2 = 0.0;

        double process (double x) noexcept
        {
            const auto y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    struct Weighting
    {
        std::array<Biquad, maxChannels> shelf, highPass;

        double process (int channel, double x) noexcept
        {
            const auto index = static_cast<size_t> (channel);
            return highPass[index].process (shelf[index].process (x));
        }
    };

    void publish() noexcept;

    Weighting dryWeighting, wetWeighting;
    int blockLength = 4410;
    double drySum = 0.0, wetSum = 0.0;
    int counter = 0;
    std::array<double, ringSize> dryRing {}, wetRing {};
    int ringPos = 0, fill = 0;
    double gain = 1.0, target = 1.0, coefficient = 1.0;
    bool active = false;
    std::atomic<float> matchGainDb { 0.0f };
    /** The gain matchGainDb shows (NaN: none yet). */
    double publishedGain = std::numeric_limits<double>::quiet_NaN();
};
} // namespace tarrow
