/*
 * Keeps one ring buffer per channel with a shared write position and reads it a whole number of
 * samples behind. setDelay() starts or queues a fade, which push() and advance() then carry out;
 * pushRun() copies whole stretches when no fade runs. setSize() must come first, because the mask
 * it sets bounds every delay and position.
 */
#include "tarrow/processor/CrossfadeDelay.h"

namespace tarrow
{
void CrossfadeDelay::setSize (int numChannels, int length)
{
    jassert (length > 0 && juce::isPowerOfTwo (length));

    if (numChannels != buffer.getNumChannels() || length != mask + 1)
    {
        buffer.setSize (numChannels, length);
        mask = length - 1;
        // The resized buffer's contents are not zeroed, so the flag makes clear() below do it.
        isAllZero = false;
    }

    delay = juce::jlimit (0, mask, delay);
    previousDelay = juce::jlimit (0, mask, previousDelay);
    clear();
}

void CrossfadeDelay::setDelay (int newDelay, int fadeSamples)
{
    newDelay = juce::jlimit (0, mask, newDelay);

    if (fadeRemaining > 0)
    {
        // One change can wait: a later request replaces it, and asking for the delay already being
        // faded to cancels it.
        pendingDelay = newDelay == delay ? -1 : newDelay;
        return;
    }

    if (newDelay == delay)
        return;

    if (fadeSamples > 0)
    {
        previousDelay = delay;
        fadeRemaining = fadeLength = fadeSamples;
        delay = newDelay;
    }
    else
    {
        fadeRemaining = fadeLength = 0;
        pendingDelay = -1;
        delay = newDelay;
    }
}

void CrossfadeDelay::setDelayNow (int newDelay)
{
    delay = juce::jlimit (0, mask, newDelay);
    fadeRemaining = fadeLength = 0;
    pendingDelay = -1;
}

void CrossfadeDelay::pushRun (const float* const* in, float* const* out, int numChannels, int count) noexcept
{
    // With length 8 and delay 3 a run may hold 5 samples; a sixth would overwrite the oldest one
    // still to be read.
    const auto length = mask + 1;

    // A fade, or a run long enough to overwrite what it still has to read, goes sample by sample.
    if (fadeRemaining > 0 || count > length - delay)
    {
        for (int k = 0; k < count; ++k)
        {
            for (int j = 0; j < numChannels; ++j)
                out[j][k] = push (j, in[j][k]);
            advance();
        }
        return;
    }

    // Copies in two pieces when the stretch crosses the end of the ring.
    const auto copyRing = [length] (float* dest, const float* ring, int from, int n)
    {
        const auto first = juce::jmin (n, length - from);
        juce::FloatVectorOperations::copy (dest, ring + from, first);
        if (first < n)
            juce::FloatVectorOperations::copy (dest + first, ring, n - first);
    };

    for (int j = 0; j < numChannels; ++j)
    {
        auto* data = buffer.getWritePointer (j);

        // Write first: with a delay shorter than the run, reads pick up this run's own input.
        const auto first = juce::jmin (count, length - writePos);
        juce::FloatVectorOperations::copy (data + writePos, in[j], first);
        if (first < count)
            juce::FloatVectorOperations::copy (data, in[j] + first, count - first);

        copyRing (out[j], data, (writePos - delay) & mask, count);
    }

    writePos = (writePos + count) & mask;
    isAllZero = false;
}

void CrossfadeDelay::clear()
{
    if (! isAllZero)
    {
        buffer.clear();
        isAllZero = true;
    }

    writePos = 0;
    fadeRemaining = fadeLength = 0;
    pendingDelay = -1;
}
} // namespace tarrow
