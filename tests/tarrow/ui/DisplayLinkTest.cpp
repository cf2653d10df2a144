#include "tarrow/ui/DisplayLink.h"
#include "tarrow/ui/FrameClock.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

using tarrow::DisplayLink;
using tarrow::FrameClock;

namespace
{
struct CountingWindow : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }
};

double now() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

// A display link that stops sending frames (Wine, remote sessions, a sleeping display) leaves an
// open window without animation and without repaints; the stand-in takes over after a short
// silence, and the first real frame hands back.
TEST (DisplayLink, StandsInWhileTheLinkIsSilentAndHandsBackOnItsNextFrame)
{
    CountingWindow window;
    window.setBounds (0, 0, 120, 80);
    juce::Component knob;
    window.addAndMakeVisible (knob);
    window.addToDesktop (0);
    window.setVisible (true);
    testing_support::pumpMessagesUntil ([&]
                                        { return window.paints > 0; },
                                        2000.0);
    // X confirms the first picture's transfer before the window takes the next one.
    testing_support::pumpMessagesUntil ([]
                                        { return false; },
                                        100.0);

    DisplayLink::Watch watch (window);
    auto frames = 0;
    FrameClock clock (knob, [&] (float dt)
                      {
                          EXPECT_GT (dt, 0.0f);
                          ++frames;
                          return true; });
    clock.start();

    // No real frames are delivered from here: the test never runs the message loop again.
    const auto t0 = now();
    DisplayLink::frameArrived (t0);
    DisplayLink::check (t0 + 0.5 * DisplayLink::stallMs);
    EXPECT_FALSE (DisplayLink::isStalled());
    EXPECT_EQ (frames, 0);

    const auto paintsBefore = window.paints;
    window.repaint();
    DisplayLink::check (t0 + DisplayLink::stallMs + 1.0);
    EXPECT_TRUE (DisplayLink::isStalled());
    EXPECT_EQ (frames, 1) << "the running clock gets a stand-in frame";
    EXPECT_GT (window.paints, paintsBefore) << "the held repaint is painted at once";

    DisplayLink::check (t0 + DisplayLink::stallMs + 20.0);
    EXPECT_EQ (frames, 2);

    // A settled clock leaves the stand-in too.
    clock.stop();
    DisplayLink::check (t0 + DisplayLink::stallMs + 40.0);
    EXPECT_EQ (frames, 2);

    clock.start();
    DisplayLink::frameArrived (t0 + DisplayLink::stallMs + 50.0);
    EXPECT_FALSE (DisplayLink::isStalled());
    DisplayLink::check (t0 + DisplayLink::stallMs + 60.0);
    EXPECT_EQ (frames, 2) << "a working link drives the clock itself";

    window.removeFromDesktop();
}

// A window that is not on screen gets no display frames and needs none: it never counts as
// stalled, however long it waits.
TEST (DisplayLink, AWindowOffScreenNeverStalls)
{
    juce::Component window;
    window.setBounds (0, 0, 120, 80);
    DisplayLink::Watch watch (window);
    auto frames = 0;
    FrameClock clock (window, [&] (float)
                      {
                          ++frames;
                          return true; });
    clock.start();

    DisplayLink::check (now() + 10.0 * DisplayLink::stallMs);
    EXPECT_FALSE (DisplayLink::isStalled());
    EXPECT_EQ (frames, 0);
}
