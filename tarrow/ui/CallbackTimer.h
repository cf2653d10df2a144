#pragma once

#include <juce_events/juce_events.h>

namespace tarrow
{
/** A timer that calls a function (JUCE 7.0.5 has no TimedCallback).

    Thread safety: message thread only.
*/
class CallbackTimer final : private juce::Timer
{
public:
    explicit CallbackTimer (std::function<void()> fn = {}) : callback (std::move (fn)) {}
    ~CallbackTimer() override { stopTimer(); }

    std::function<void()> callback;

    void startTimer (int milliseconds) { juce::Timer::startTimer (milliseconds); }
    void startTimerHz (int hz) { juce::Timer::startTimerHz (hz); }
    void stopTimer() { juce::Timer::stopTimer(); }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    int getTimerInterval() const noexcept { return juce::Timer::getTimerInterval(); }

private:
    void timerCallback() override
    {
        if (callback)
            callback();
    }
};
} // namespace tarrow
