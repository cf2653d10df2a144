#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own message-queue step (the test program has no modal loops to call it for us).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
/** Delivers messages and timer callbacks on this (the message) thread until `done` returns
    true or `timeoutMs` have passed; returns the milliseconds it took, or -1 on timeout. */
inline double pumpMessagesUntil (const std::function<bool()>& done, double timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (;;)
    {
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        if (done())
            return elapsed;
        if (elapsed > timeoutMs)
            return -1.0;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}
} // namespace testing_support
