#include "tarrow/ui/FrameClock.h"

#include <algorithm>
#include <vector>

namespace tarrow
{
namespace
{
    constexpr int pollHz = 5; // a sleeping meter wakes within 0.2 s of new input
    constexpr float maxStep = 0.1f; // s
    constexpr float linkSmoothing = 0.1f; // per frame, for the display link's average step

    /** The one slow timer behind every sleeping clock; it exists only while a clock sleeps. */
    class SleepPoll : private juce::Timer
    {
    public:
        static std::unique_ptr<SleepPoll>& instance()
        {
            static std::unique_ptr<SleepPoll> poll;
            return poll;
        }

        std::vector<FrameClock*> sleepers;

        SleepPoll() { startTimerHz (pollHz); }
        ~SleepPoll() override { stopTimer(); }

    private:
        void timerCallback() override { FrameClock::pollSleepers(); }
    };

    std::vector<const juce::Component*>& pausedAreas()
    {
        static std::vector<const juce::Component*> areas;
        return areas;
    }
} // namespace

void FrameClock::pauseWithin (const juce::Component& area, bool paused)
{
    auto& areas = pausedAreas();
    areas.erase (std::remove (areas.begin(), areas.end(), &area), areas.end());
    if (paused)
        areas.push_back (&area);
}

bool FrameClock::isPaused() const
{
    const auto& areas = pausedAreas();
    return std::any_of (areas.begin(), areas.end(), [this] (const juce::Component* area)
                        { return area == &component || area->isParentOf (&component); });
}

FrameClock::FrameClock (juce::Component& owner, std::function<bool (float)> onFrame, std::function<bool()> wakeCheck)
    : component (owner), callback (std::move (onFrame)), wake (std::move (wakeCheck))
{
}

FrameClock::~FrameClock()
{
    DisplayLink::removeListener (*this);
    setSleeping (false);
}

void FrameClock::start()
{
    setSleeping (false);

    if (isRunning())
        return;

    lastMs = 0.0;
    skipped = 0.0f;
    running = true;
    DisplayLink::addListener (*this);
    attachment = juce::VBlankAttachment (&component, [this]
                                         {
                                             DisplayLink::frameArrived();
                                             tick(); });
}

void FrameClock::stop()
{
    attachment = juce::VBlankAttachment();
    DisplayLink::removeListener (*this);
    running = false;
    setSleeping (wake != nullptr);
}

void FrameClock::tick (float dtSeconds)
{
    // Frames are skipped only on a link faster than the interval: a slower one's frames that come
    // early after a late one must not be dropped.
    skipped += dtSeconds;
    averageStep = averageStep > 0.0f ? averageStep + linkSmoothing * (dtSeconds - averageStep) : dtSeconds;
    if (averageStep < minimumInterval && skipped < minimumInterval)
        return;

    const auto step = juce::jmin (skipped, maxStep);
    skipped = 0.0f;

    if (! callback (step))
        stop();
}

void FrameClock::tick()
{
    if (isPaused())
    {
        lastMs = 0.0; // the first frame after the pause steps as a first frame does
        return;
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = lastMs <= 0.0 ? 1.0f / 60.0f : (float) juce::jlimit (0.0, (double) maxStep, (now - lastMs) * 0.001);
    lastMs = now;
    tick (dt);
}

void FrameClock::standInFrame()
{
    // A widget off screen gets no display frames either.
    if (component.getPeer() != nullptr)
        tick();
}

void FrameClock::setSleeping (bool shouldSleep)
{
    if (shouldSleep == sleeping)
        return;

    sleeping = shouldSleep;
    auto& poll = SleepPoll::instance();

    if (sleeping)
    {
        if (poll == nullptr)
            poll = std::make_unique<SleepPoll>();
        poll->sleepers.push_back (this);
        return;
    }

    if (poll == nullptr)
        return;

    auto& list = poll->sleepers;
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
    if (list.empty())
        poll.reset();
}

void FrameClock::pollSleepers()
{
    auto& poll = SleepPoll::instance();
    if (poll == nullptr)
        return;

    // A check may wake its clock, which leaves the list (and may end the poll): work on a copy.
    const auto sleepers = poll->sleepers;
    for (auto* clock : sleepers)
        if (clock->wake())
            clock->start();
}
} // namespace tarrow
