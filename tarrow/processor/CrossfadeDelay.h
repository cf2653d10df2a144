#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarrow
{
/** A multichannel delay line whose delay changes by a raised-cosine crossfade from the old read
    position to the new one. The length is a power of two so positions wrap with a mask.

    Per sample: `push` every channel, then `advance` once. A change that arrives during a fade
    waits and starts, with the same fade length, when the running fade ends.

    Thread safety: one thread at a time (the audio thread, or prepare/reset code while no audio
    runs). `setSize` allocates; everything else is real-time safe.
*/
class CrossfadeDelay
{
public:
    /** Allocates when the shape changed, then clears. `length` must be a power of two. */
    void setSize (int numChannels, int length);

    /** Moves to a new delay over `fadeSamples` (at once when <= 0); queued while a fade runs. */
    void setDelay (int newDelay, int fadeSamples);

    /** Jumps to a new delay: stops any fade and forgets any waiting change. */
    void setDelayNow (int newDelay);

    /** Writes x and returns the delayed (and, during a fade, crossfaded) sample. */
    float push (int channel, float x) noexcept
    {
        auto* data = buffer.getWritePointer (channel);
        data[writePos] = x;
        auto y = data[(writePos - delay) & mask];

        if (fadeRemaining > 0)
        {
            const auto o = data[(writePos - previousDelay) & mask];
            const auto t = static_cast<float> (fadeRemaining) / static_cast<float> (fadeLength);
            y = o + (0.5f - 0.5f * std::cos ((1.0f - t) * juce::MathConstants<float>::pi)) * (y - o);
        }

        return y;
    }

    void advance() noexcept
    {
        writePos = (writePos + 1) & mask;
        isAllZero = false;

        if (fadeRemaining > 0 && --fadeRemaining == 0 && pendingDelay >= 0)
        {
            previousDelay = delay;
            fadeRemaining = fadeLength;
            delay = pendingDelay;
            pendingDelay = -1;
        }
    }

    /** Pushes `count` samples of each channel and advances as often; the same result as `push`
        and `advance` sample by sample, but whole runs are copied while no fade runs. */
    void pushRun (const float* const* in, float* const* out, int numChannels, int count) noexcept;

    void clear();

    int getDelay() const noexcept { return delay; }
    int getPendingDelay() const noexcept { return pendingDelay; }
    bool isFading() const noexcept { return fadeRemaining > 0; }
    int getLength() const noexcept { return mask + 1; }
    int getNumChannels() const noexcept { return buffer.getNumChannels(); }

private:
    juce::AudioBuffer<float> buffer;
    int mask = 0;
    int writePos = 0, delay = 0, previousDelay = 0;
    int fadeRemaining = 0, fadeLength = 0;
    int pendingDelay = -1;
    bool isAllZero = true;
};
} // namespace tarrow
