#include "tarrow/ui/DisplayLink.h"

#include "tarrow/ui/CallbackTimer.h"

#include <algorithm>
#include <memory>

namespace tarrow
{
namespace
{
    struct LinkState
    {
        std::vector<DisplayLink::Watch*> watches;
        std::vector<DisplayLink::Listener*> listeners;
        std::unique_ptr<CallbackTimer> timer; // only while a window is watched
        double lastFrameMs = 0.0;
        bool stalled = false;
        bool checking = false; // inside the timer's callback: the timer is not deleted there
    };

    LinkState& linkState()
    {
        static LinkState state;
        return state;
    }

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    template <typename T>
    bool contains (const std::vector<T*>& list, const T* item)
    {
        return std::find (list.begin(), list.end(), item) != list.end();
    }

    template <typename T>
    void erase (std::vector<T*>& list, const T* item)
    {
        list.erase (std::remove (list.begin(), list.end(), item), list.end());
    }

    // A flush may run the message loop (Windows peeks its paint message), which can delete
    // windows: the list is read afresh at every step.
    void paintPendingRepaints()
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }
} // namespace

DisplayLink::Watch::Watch (juce::Component& window)
    : component (window), attachment (&window, []
                                      { DisplayLink::frameArrived(); })
{
    auto& state = linkState();
    state.watches.push_back (this);

    if (state.watches.size() == 1)
    {
        state.lastFrameMs = nowMs();
        if (state.timer == nullptr)
            state.timer = std::make_unique<CallbackTimer> ([]
                                                           { DisplayLink::check (nowMs()); });
        state.timer->startTimerHz (watchHz);
    }
}

DisplayLink::Watch::~Watch()
{
    auto& state = linkState();
    erase (state.watches, this);

    if (state.watches.empty())
    {
        // A window can close inside a stand-in frame (a flush runs Windows' sent messages).
        if (! state.checking)
            state.timer.reset();
        else if (state.timer != nullptr)
            state.timer->stopTimer();
        state.stalled = false;
    }
}

void DisplayLink::frameArrived() { frameArrived (nowMs()); }

void DisplayLink::frameArrived (double now)
{
    auto& state = linkState();
    state.lastFrameMs = now;

    if (! std::exchange (state.stalled, false))
        return;

    if (state.timer != nullptr)
        state.timer->startTimerHz (watchHz);
}

void DisplayLink::addListener (Listener& listener)
{
    auto& list = linkState().listeners;
    if (! contains (list, &listener))
        list.push_back (&listener);
}

void DisplayLink::removeListener (Listener& listener) { erase (linkState().listeners, &listener); }

bool DisplayLink::isStalled() noexcept { return linkState().stalled; }

void DisplayLink::check (double now)
{
    auto& state = linkState();
    state.checking = true;
    checkAt (now);
    state.checking = false;

    if (state.watches.empty())
        state.timer.reset();
}

void DisplayLink::checkAt (double now)
{
    auto& state = linkState();

    // A window that is not on screen gets no display frames, and has nothing to draw to.
    const auto onScreen = std::any_of (state.watches.begin(), state.watches.end(), [] (auto* w)
                                       { return w->component.isShowing(); });
    if (! onScreen)
    {
        state.lastFrameMs = now;
        return;
    }

    if (! state.stalled)
    {
        if (now - state.lastFrameMs < stallMs)
            return;

        state.stalled = true;
        if (state.timer != nullptr)
            state.timer->startTimerHz (standInHz);
    }

    // A frame may stop or delete another listener: each is looked up again before its call.
    const auto listeners = state.listeners;
    for (auto* listener : listeners)
        if (contains (state.listeners, listener))
            listener->standInFrame();

    paintPendingRepaints();
}
} // namespace tarrow
