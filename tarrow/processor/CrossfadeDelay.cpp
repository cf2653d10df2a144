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
