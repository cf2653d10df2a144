/*
 * Checks the history screen by feeding records into the processor's meter feed, advancing frames
 * by hand and comparing threshold values, readout texts, repaint requests and painted pixels. A
 * frame or a wake check moves records from the feed into the screen's history, while constructing
 * a screen discards what is waiting. A subclass collects the repaint requests, so no window is
 * needed. Mouse, wheel and key events go straight to the handlers, and threshold gestures end in
 * the parameter and its undo history. The last tests take the geometry, the texts and the frame
 * renderer without a screen.
 */
#include "vise/ui/ViseScreen.h"

#include "support/UiTestHelpers.h"
#include "tarrow/presets/TempHome.h"
#include "tarrow/ui/Help.h"
#include "vise/ViseProcessor.h"
#include "vise/ui/ScreenFrame.h"
#include "vise/ui/ScreenText.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::mouseEventFor;
using vise::ScreenGeometry;
using vise::ViseScreen;

namespace
{
// The typographic minus sign U+2212, which the number texts use; the infinity text keeps the plain
// ASCII hyphen.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

/** Records the screen's own repaint requests instead of sending them to a window. */
class ObservedScreen : public ViseScreen
{
public:
    using ViseScreen::ViseScreen;
    // Grows until a test clears it, so clear it just before the step whose repaints are to be
    // judged.
    std::vector<juce::Rectangle<int>> requests;

protected:
    void invalidate (juce::Rectangle<int> area) override { requests.push_back (area); }
};

class ViseScreenTest : public ::testing::Test
{
protected:
    // h = 462: 40 dB span 200 px, so 5 px per dB.
    void SetUp() override { screen.setBounds (0, 0, 640, 462); }

    juce::RangedAudioParameter& threshold() { return *processor.apvts.getParameter ("threshold"); }
    void setThreshold (float db) { threshold().setValueNotifyingHost (threshold().convertTo0to1 (db)); }

    /** Feeds `count` records of the given levels through the processor's real history FIFO. */
    void feed (int count, float inputGain, float outputGain, float gainDb)
    {
        auto& meter = processor.getMeterFeed();
        meter.prepare (48000.0);
        // The feed condenses getDecimation() samples into one record, so this many equal samples
        // give count records of the same levels. inputGain and outputGain are linear (0.5 is about
        // -6 dB), while gainDb is in decibels and negative for reduction.
        for (int i = 0; i < count * meter.getDecimation(); ++i)
            meter.pushSample (inputGain, outputGain, gainDb);
    }

    void frames (int count)
    {
        for (int i = 0; i < count; ++i)
            screen.advanceFrame (1.0 / 60.0);
    }

    // Reads the threshold at the moment of the call, so the same call made after a change returns
    // a different y.
    juce::Point<float> onLine (float x) const { return { x, screen.geometry().thresholdY (screen.getThresholdDb()) }; }

    testing_presets::TempHome home;
    vise::ViseProcessor processor;
    ObservedScreen screen { processor };
};
} // namespace

TEST_F (ViseScreenTest, DraggingTheLineMovesTheThresholdOneToOneAsOneUndoStep)
{
    struct Case
    {
        juce::ModifierKeys mods;
        float expected;
    };

    // The threshold follows the pointer at 5 px per dB: 10 px up raises -18 dB by 2 dB to -16 dB.
    // With Shift the same path gives 0.3 dB, a fine drag at 0.15 of the normal rate.
    for (const auto& c : { Case { {}, -16.0f }, Case { juce::ModifierKeys::shiftModifier, -17.7f } })
    {
        setThreshold (-18.0f);
        // Emptied after the setup, so the undo below can take back nothing but the drag.
        processor.undoManager.clearUndoHistory();
        const auto start = onLine (200.0f);
        screen.mouseDown (mouseEventFor (screen, start));
        EXPECT_TRUE (screen.isDragging());
        EXPECT_EQ (tarrow::findHelp (&screen), ViseScreen::thresholdHelp);

        for (const auto dy : { -4.0f, -7.0f, -10.0f }) // 10 px up in three moves
            screen.mouseDrag (mouseEventFor (screen, start.translated (0.0f, dy), c.mods));
        screen.mouseUp (mouseEventFor (screen, start.translated (0.0f, -10.0f), c.mods));

        EXPECT_NEAR (screen.getThresholdDb(), c.expected, 0.01f);
        EXPECT_NEAR (threshold().convertFrom0to1 (threshold().getValue()), c.expected, 0.01f);
        EXPECT_FALSE (screen.isDragging());

        processor.undoManager.undo();
        EXPECT_NEAR (screen.getThresholdDb(), -18.0f, 0.01f) << "the whole drag is one undo step";
    }

    // Beyond the range it stops at the end; a press away from the line starts nothing.
    setThreshold (-1.0f);
    screen.mouseDown (mouseEventFor (screen, onLine (300.0f)));
    // At -1 dB the line lies at y = 135; 400 px up would ask for 80 dB more, and the value stops
    // at 0 dB.
    screen.mouseDrag (mouseEventFor (screen, onLine (300.0f).translated (0.0f, -400.0f)));
    screen.mouseUp (mouseEventFor (screen, onLine (300.0f)));
    EXPECT_EQ (screen.getThresholdDb(), 0.0f);

    screen.mouseDown (mouseEventFor (screen, onLine (300.0f).translated (0.0f, 40.0f)));
    EXPECT_FALSE (screen.isDragging());
}

TEST_F (ViseScreenTest, WheelStepsToWholeDecibelsAndAccumulatesSmallDeltas)
{
    struct Case
    {
        float start;
        std::vector<float> deltas;
        bool shift, reversed;
        float expected;
    };

    // In notches of this platform's wheel delta.
    const auto notch = tarrow::WheelNotches::notchDelta();
    // A full notch goes to the next whole decibel in its direction: from -18.3 up to -18 or down
    // to -19. Shift makes the step 0.1 dB, and isReversed flips the direction. Fractions add up:
    // 0.4 + 0.4 = 0.8 of a notch changes nothing, a third 0.4 makes 1.2 and steps once.
    const Case cases[] = {
        { -18.3f, { notch }, false, false, -18.0f },
        { -18.3f, { -notch }, false, false, -19.0f },
        { -18.3f, { notch }, false, true, -19.0f },
        { -18.3f, { notch }, true, false, -18.2f },
        { -18.3f, { 0.4f * notch, 0.4f * notch }, false, false, -18.3f }, // not yet a notch
        { -18.3f, { 0.4f * notch, 0.4f * notch, 0.4f * notch }, false, false, -18.0f }, // the third completes it
        { -18.3f, { 0.85f * notch, -0.4f * notch, -0.4f * notch }, false, false, -18.3f }, // a turn drops the carried part
        { -18.0f, { 3.0f * notch }, false, false, -15.0f }, // three notches at once
        { -0.5f, { 3.0f * notch }, false, false, 0.0f }, // clamped to the range
    };

    for (const auto& c : cases)
    {
        // A new screen for every case, because the part of a notch carried over lives in the
        // screen and would leak into the next case.
        ViseScreen fresh (processor);
        fresh.setBounds (screen.getBounds());
        setThreshold (c.start);

        for (const auto d : c.deltas)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = d;
            wheel.isReversed = c.reversed;
            const juce::ModifierKeys mods (c.shift ? juce::ModifierKeys::shiftModifier : 0);
            // The pointer is at y = 400, well below the line in every case: the wheel moves the
            // threshold without being on the line.
            fresh.mouseWheelMove (mouseEventFor (fresh, { 500.0f, 400.0f }, mods), wheel);
        }

        EXPECT_NEAR (fresh.getThresholdDb(), c.expected, 1e-4f) << c.start << " first delta " << c.deltas.front();
    }
}

TEST_F (ViseScreenTest, HitZoneCursorAndHelpFollowTheLineAndItsBead)
{
    setThreshold (-18.0f); // y = 220
    const auto w = (float) screen.getWidth();
    struct Case
    {
        juce::Point<float> p;
        bool hits;
    };

    // The line takes the pointer at 5 px distance but not at 7, and x = 38 lies left of where it
    // can be grabbed. The bead at x = 624 reaches further, to 10 px but not 12.
    for (const auto& c : { Case { { 200.0f, 225.0f }, true },
                           Case { { 200.0f, 227.0f }, false },
                           Case { { 38.0f, 220.0f }, false },
                           Case { { w - 16.0f, 230.0f }, true }, // on the bead, below the line's band
                           Case { { w - 16.0f, 232.0f }, false } })
    {
        screen.mouseMove (mouseEventFor (screen, c.p));
        EXPECT_EQ (screen.isOverThreshold(), c.hits) << c.p.toString();
        const auto& help = c.hits ? ViseScreen::thresholdHelp : ViseScreen::historyHelp;
        EXPECT_EQ (tarrow::findHelp (&screen), help);
        EXPECT_EQ (screen.getDescription(), help);
        EXPECT_EQ (screen.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor), c.hits);
    }

    screen.mouseMove (mouseEventFor (screen, { 200.0f, 220.0f }));
    // The exit reports a point that is still on the line, so the state has to be cleared by the
    // exit itself and not by a hit test.
    screen.mouseExit (mouseEventFor (screen, { 200.0f, 220.0f }));
    EXPECT_FALSE (screen.isOverThreshold());
    EXPECT_EQ (tarrow::findHelp (&screen), ViseScreen::historyHelp);
}

TEST_F (ViseScreenTest, DoubleClickOnTheLineRestoresTheDefault)
{
    setThreshold (-30.0f);
    screen.mouseDoubleClick (mouseEventFor (screen, onLine (300.0f).translated (0.0f, 30.0f)));
    EXPECT_EQ (screen.getThresholdDb(), -30.0f);

    // Clearing here makes the reset the one step undo can take back, to -30 dB and not to the
    // value before the setup.
    processor.undoManager.clearUndoHistory();
    screen.mouseDoubleClick (mouseEventFor (screen, onLine (300.0f)));
    EXPECT_EQ (screen.getThresholdDb(), -18.0f);
    processor.undoManager.undo();
    EXPECT_EQ (screen.getThresholdDb(), -30.0f);
}

TEST_F (ViseScreenTest, ReadoutsWithoutAudioAndOverSilentHistory)
{
    frames (30);
    EXPECT_EQ (screen.getGrText(), "0.0");

    screen.mouseMove (mouseEventFor (screen, { 300.0f, 120.0f }));
    frames (1);
    EXPECT_EQ (screen.getHoverText(), "IN -inf    OUT -inf    GR 0.0 DB");

    // Half a second of -6 dB in, -12 dB out and 4.44 dB of reduction, read once it has scrolled in.
    feed (60, 0.5f, 0.25f, -4.44f);
    frames (40);
    EXPECT_EQ (screen.getGrText(), minus + "4.4");
    // Near the right edge, where the newest records are drawn. 0.5 is -6.02 dB and 0.25 is -12.04
    // dB, shown as 6.0 and 12.0.
    screen.mouseMove (mouseEventFor (screen, { (float) screen.getWidth() - 10.0f, 120.0f }));
    frames (1);
    EXPECT_EQ (screen.getHoverText(), "IN " + minus + "6.0    OUT " + minus + "12.0    GR " + minus + "4.4 DB");

    screen.mouseMove (mouseEventFor (screen, { 20.0f, 120.0f })); // left of the plot
    // No frame runs in between: leaving the plot clears the text at once.
    EXPECT_EQ (screen.getHoverText(), "");
}

TEST_F (ViseScreenTest, RepaintsAvoidThePlatesAndStopWhenNothingMoves)
{
    const std::vector<juce::Rectangle<int>> plates { { 0, 300, 640, 162 }, { 100, 250, 200, 60 } };
    screen.setPlateAreas (plates);

    feed (10, 0.5f, 0.5f, 0.0f);
    screen.requests.clear();
    frames (1);
    ASSERT_FALSE (screen.requests.empty());

    // Two conditions together: no request touches a plate, and requests plus plates leave no gap.
    // The screen has not been painted yet, so one frame asks for all of the free area.
    juce::RectangleList<int> covered;
    for (const auto& r : screen.requests)
    {
        for (const auto& p : plates)
            EXPECT_FALSE (r.intersects (p)) << r.toString();
        covered.add (r);
    }
    for (const auto& p : plates)
        covered.add (p);
    EXPECT_TRUE (covered.containsRectangle (screen.getLocalBounds())) << "everything outside the plates";

    frames (30); // caught up
    screen.requests.clear();
    frames (10);
    EXPECT_TRUE (screen.requests.empty());

    screen.mouseDown (mouseEventFor (screen, onLine (200.0f)));
    frames (1);
    EXPECT_FALSE (screen.requests.empty()) << "a drag repaints every frame";
    screen.mouseUp (mouseEventFor (screen, onLine (200.0f)));

    screen.setPlateAreas ({});
    screen.requests.clear();
    // The change repaints at once, without a frame, and with no plates to cut out it is a single
    // rectangle.
    setThreshold (-10.0f);
    ASSERT_EQ (screen.requests.size(), 1u);
    EXPECT_EQ (screen.requests.front(), screen.getLocalBounds());
}

// Audio that keeps the picture as it is (silence, levels under the screen's floor) repaints
// nothing and lets the display link rest; the rest's check wakes it only for something visible.
TEST_F (ViseScreenTest, SteadyHistoryNeitherRepaintsNorKeepsTheDisplayLinkBusy)
{
    // The bottom edge is (462 - 130) / 5 = 66.4 dB down, so -100 dB is off the picture.
    feed (200, 0.00001f, 0.00001f, 0.0f); // -100 dB: below the bottom edge
    frames (60);
    screen.requests.clear();

    feed (30, 0.00001f, 0.00001f, 0.0f);
    auto busy = false;
    for (int i = 0; i < 30; ++i)
        busy = screen.advanceFrame (1.0 / 60.0) || busy;
    EXPECT_TRUE (screen.requests.empty());
    EXPECT_FALSE (screen.advanceFrame (1.0 / 60.0)) << "nothing left to move";

    feed (30, 0.00002f, 0.00001f, 0.0f);
    EXPECT_FALSE (screen.wakeCheck()) << "still under the floor";
    EXPECT_EQ (processor.getMeterFeed().getNumReady(), 0) << "the check took the records into the history";

    // The check empties the feed, so these three records must survive in the history. The next
    // frames find nothing new in the feed and still have to show 2.0 dB.
    feed (3, 0.5f, 0.5f, -2.0f); // a last short hit, then nothing more arrives
    EXPECT_TRUE (screen.wakeCheck());
    EXPECT_TRUE (screen.advanceFrame (1.0 / 60.0));
    EXPECT_FALSE (screen.requests.empty());
    frames (30);
    EXPECT_EQ (screen.getGrText(), minus + "2.0") << "the readout shows what the check took";
}

// Once painted, the screen draws its traces in the frame callback and repaints only the parts
// they changed; painting just those parts leaves the same picture as painting everything anew.
TEST_F (ViseScreenTest, RepaintsOnlyWhatTheTracesChangedAndTheResultIsWhole)
{
    // A second processor and screen get the same records and frames but are not painted until the
    // end, which makes their full paint the reference for the partly repainted picture.
    vise::ViseProcessor freshProcessor;
    ObservedScreen fresh { freshProcessor };
    fresh.setBounds (screen.getBounds());

    const auto both = [&] (const std::function<void (ObservedScreen&, vise::ViseProcessor&)>& step)
    {
        step (screen, processor);
        step (fresh, freshProcessor);
    };
    const auto feedBoth = [&] (int count, float in, float out, float gr)
    {
        both ([&] (ObservedScreen&, vise::ViseProcessor& p)
              {
                  auto& meter = p.getMeterFeed();
                  meter.prepare (48000.0);
                  for (int i = 0; i < count * meter.getDecimation(); ++i)
                      meter.pushSample (in, out, gr); });
    };
    const auto framesBoth = [&] (int count)
    {
        both ([&] (ObservedScreen& s, vise::ViseProcessor&)
              {
                  for (int i = 0; i < count; ++i)
                      s.advanceFrame (1.0 / 60.0); });
    };

    feedBoth (900, 0.1f, 0.05f, -3.0f);
    framesBoth (60);
    auto picture = testing_support::paintToImage (screen);

    feedBoth (6, 0.7f, 0.3f, -9.0f); // a short burst
    screen.requests.clear();
    framesBoth (4);

    ASSERT_FALSE (screen.requests.empty());
    juce::RectangleList<int> repainted;
    for (const auto& r : screen.requests)
        repainted.add (r);
    EXPECT_FALSE (repainted.containsRectangle (screen.getLocalBounds())) << "the rows the traces never reach stay";

    {
        juce::Graphics g (picture);
        for (const auto& r : repainted)
        {
            // Reducing a clip region intersects it with the current one, so without restoring the
            // state the second rectangle would be limited to the first.
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (r);
            screen.paintEntireComponent (g, true);
        }
    }
    // A changed row missing from the requests would keep its old pixels in the picture and show up
    // as a difference.
    EXPECT_EQ (testing_support::differingPixels (picture, testing_support::paintToImage (fresh)), 0);
}

TEST_F (ViseScreenTest, BacklogLargerThanTheRingDrawsFromTheNewest)
{
    feed (2047, 1.0f, 0.5f, -3.0f); // the FIFO filled while the editor was closed
    EXPECT_EQ (processor.getMeterFeed().getNumReady(), 2047);
    frames (1);

    EXPECT_EQ (processor.getMeterFeed().getNumReady(), 0);
    EXPECT_EQ (screen.getHistory().getReceived(), 2047.0);
    EXPECT_EQ (screen.getHistory().lag(), 48.0);
    const auto image = testing_support::paintToImage (screen);
    EXPECT_TRUE (image.isValid());
}

// Reopened after a while: what the audio left in the FIFO meanwhile is the past and is not shown
// (it ran into the live history and held the readout at old values).
TEST_F (ViseScreenTest, AReopenedScreenStartsAtThePresent)
{
    feed (2047, 1.0f, 0.5f, -9.0f);
    // Constructing the screen empties the feed, as the count shows before a frame has run. The
    // fixture's own screen shares this feed and must not be advanced before this point, or it
    // would take the records itself.
    ObservedScreen reopened { processor };
    reopened.setBounds (0, 0, 640, 462);
    EXPECT_EQ (processor.getMeterFeed().getNumReady(), 0);

    for (int i = 0; i < 30; ++i)
        reopened.advanceFrame (1.0 / 60.0);

    EXPECT_EQ (reopened.getHistory().getReceived(), 0.0);
    EXPECT_EQ (reopened.getGrText(), "0.0");
}

// Steady reduction deeper than the 12 dB lane: the glowing trace lies on the lane's bottom
// (y = 110) at both scales, the area above it filled, and the input (-6 dB) and output
// (-12 dB) lines at y = 160 and 190 (5 px per dB below y = 130).
TEST_F (ViseScreenTest, TracesLieWhereTheLevelsPutThem)
{
    feed (800, 0.5f, 0.25f, -30.0f);
    frames (10);

    for (const auto scale : { 1, 2 })
    {
        const auto image = testing_support::paintToImage (screen, (float) scale);
        const auto brightness = [&] (float y)
        { return image.getPixelAt (300 * scale, (int) (y * (float) scale)).getBrightness(); };
        // Where the brightest band of rows between from and to is centred (in pixel edges).
        const auto brightestBand = [&] (int from, int to)
        {
            const auto at = [&] (int y)
            { return image.getPixelAt (300 * scale, y).getBrightness(); };
            auto peak = 0.0f;
            for (auto y = from; y <= to; ++y)
                peak = std::max (peak, at (y));
            // Start crossed over, so the first bright row sets both ends.
            auto first = to, last = from;
            // Antialiasing can spread a line over two rows, so rows within 3 % of the peak count
            // as one band.
            for (auto y = from; y <= to; ++y)
                if (at (y) >= 0.97f * peak)
                {
                    first = std::min (first, y);
                    last = std::max (last, y);
                }
            // The + 1 takes the far edge of the last row: rows 109 and 110 give (109 + 110 + 1) /
            // 2 = 110, and at scale 2 rows 219 and 220 give 220 / 2 = 110.
            return 0.5f * (float) (first + last + 1) / (float) scale;
        };

        EXPECT_NEAR (brightestBand (60 * scale, 125 * scale), 110.0f, 0.5f) << "scale " << scale;
        EXPECT_GT (brightness (110.0f), 0.9f) << "scale " << scale;
        EXPECT_GT (brightness (60.0f), brightness (120.0f)) << "the lane above the trace is filled";
        EXPECT_NEAR (brightestBand (140 * scale, 175 * scale), 160.0f, 0.5f) << "input, scale " << scale;
        EXPECT_NEAR (brightestBand (176 * scale, 220 * scale), 190.0f, 0.5f) << "output, scale " << scale;
    }
}

TEST_F (ViseScreenTest, RangeIsStoredWithTheStateAndRescalesTheLane)
{
    auto& rangeSwitch = screen.getRangeSwitch();
    EXPECT_EQ (rangeSwitch.getBounds(), juce::Rectangle<int> (3, 40, 38, 22));
    EXPECT_EQ (screen.getGrRange(), 12.0f);
    EXPECT_TRUE (rangeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (screen.getGrRange(), 6.0f);
    EXPECT_TRUE (rangeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::leftKey))); // wraps
    EXPECT_EQ (screen.getGrRange(), 48.0f);
    screen.setGrRange (13.0f); // not a choice: ignored
    EXPECT_EQ (screen.getGrRange(), 48.0f);
    EXPECT_EQ ((double) processor.apvts.state["grRange"], 48.0);
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 0) << "not an undo step";

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    vise::ViseProcessor reopened;
    reopened.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (ViseScreen (reopened).getGrRange(), 48.0f);

    // A number that is no choice, a text and a negative number: the stored value is checked when a
    // screen is built, and a bad one falls back to 12 dB.
    for (const auto* bad : { "13", "abc", "-12" })
    {
        reopened.apvts.state.setProperty ("grRange", bad, nullptr);
        EXPECT_EQ (ViseScreen (reopened).getGrRange(), 12.0f) << bad;
    }
}

TEST_F (ViseScreenTest, BackgroundRendersOnlyWhenSizeScaleOrRangeChange)
{
    using testing_support::paintToImage;
    feed (5, 0.5f, 0.5f, -2.0f);

    for (int i = 0; i < 3; ++i)
    {
        // The history moves between the paints, yet the scrolling traces do not cost a new
        // background.
        frames (1);
        paintToImage (screen);
    }
    EXPECT_EQ (screen.getBackgroundRenders(), 1);

    screen.setGrRange (24.0f);
    paintToImage (screen);
    EXPECT_EQ (screen.getBackgroundRenders(), 2);
    paintToImage (screen, 2.0f);
    paintToImage (screen, 2.0f);
    EXPECT_EQ (screen.getBackgroundRenders(), 3);
    screen.setSize (600, 462);
    paintToImage (screen, 2.0f);
    EXPECT_EQ (screen.getBackgroundRenders(), 4);
}

TEST (ScreenGeometry, LanesAndScales)
{
    // The reduction lane runs from y = 10 to 110, so a decibel takes 100 / 12 px or 100 / 48 px:
    // -6 dB at range 12 is 10 + 50 = 60, -12 dB at range 48 is 10 + 25 = 35. Levels start at y =
    // 130 with 5 px per dB; -120 dB would give 730 and is held at the bottom, 462.
    const ScreenGeometry g12 { 640.0f, 462.0f, 12.0f }, g48 { 640.0f, 462.0f, 48.0f };

    EXPECT_FLOAT_EQ (g12.reductionY (0.0f), 10.0f);
    EXPECT_FLOAT_EQ (g12.reductionY (-6.0f), 60.0f);
    EXPECT_FLOAT_EQ (g12.reductionY (-30.0f), 110.0f); // beyond the range: the lane's bottom
    EXPECT_FLOAT_EQ (g48.reductionY (-12.0f), 35.0f);
    EXPECT_FLOAT_EQ (g48.reductionY (-60.0f), 110.0f);

    EXPECT_FLOAT_EQ (g12.levelY (0.0f), 130.0f);
    EXPECT_FLOAT_EQ (g12.levelY (-40.0f), 330.0f);
    EXPECT_FLOAT_EQ (g12.levelY (-120.0f), 462.0f); // silence lies at the bottom

    using vise::screentext::scaleMark;
    EXPECT_EQ (scaleMark (0.25f * 48.0f), minus + "12");
    EXPECT_EQ (scaleMark (48.0f), minus + "48");
    EXPECT_EQ (scaleMark (0.25f * 6.0f), minus + "1.5");
}

TEST (ScreenText, DecibelTexts)
{
    using namespace vise::screentext;
    // Values that round to zero lose their sign, so -0.04 does not read as minus zero; -0.06
    // rounds to 0.1 and keeps it.
    EXPECT_EQ (decibels (-0.04f), "0.0");
    EXPECT_EQ (decibels (0.049f), "0.0");
    EXPECT_EQ (decibels (-0.06f), minus + "0.1");
    EXPECT_EQ (decibels (-18.26f), minus + "18.3");
    EXPECT_EQ (level (-119.0f), "-inf");
    EXPECT_EQ (level (-118.9f), minus + "118.9");
    EXPECT_EQ (threshold (-18.0f), "THRESHOLD  " + minus + "18.0 dB");
    EXPECT_EQ (wholeDecibels (0), "0");
    EXPECT_EQ (wholeDecibels (-36), minus + "36");
}

// What an update reports decides what the window gets: an area left out would leave an old
// picture on screen, the whole screen for a change of a few rows costs the paint path.
TEST (ScreenFrame, ReportsTheWholeScreenOnlyWhenThePictureIsMadeAnew)
{
    vise::ScreenFrame frame;
    vise::ScreenHistory history;
    const ScreenGeometry geo { 640.0f, 462.0f, 12.0f };
    const juce::Rectangle<int> whole (640, 462);
    const auto update = [&] (const ScreenGeometry& g, float scale)
    { return frame.update (history, g, scale, g.w == geo.w ? whole : juce::Rectangle<int> ((int) g.w, (int) g.h)).getBounds(); };

    // A scale of 0 stands for not known: before a first scale nothing can be rendered, and later
    // the frame keeps the scale last drawn.
    EXPECT_EQ (update (geo, 0.0f), whole) << "no scale yet: the next paint draws everything";
    EXPECT_EQ (frame.getBackgroundRenders(), 0);
    EXPECT_EQ (update (geo, 1.0f), whole) << "a first background";
    EXPECT_TRUE (update (geo, 0.0f).isEmpty()) << "nothing moved";

    // Records hold input, output and gain change in decibels. Once the history has advanced,
    // historyMoved() tells the frame that its traces are out of date.
    for (int i = 0; i < 30; ++i)
        history.append ({ -6.0f, -9.0f, -3.0f });
    history.advance (0.25);
    frame.historyMoved();
    const auto changed = update (geo, 0.0f);
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_NE (changed, whole) << "only the traces' rows and columns";
    EXPECT_TRUE (whole.contains (changed));

    EXPECT_EQ (update (geo, 2.0f), whole) << "a new device scale";
    EXPECT_EQ (update ({ 640.0f, 462.0f, 24.0f }, 0.0f), whole) << "a new range, at the scale last drawn";
    // One each for scale 1, scale 2 and the 24 dB range; the update for the moved traces rendered
    // none.
    EXPECT_EQ (frame.getBackgroundRenders(), 3);
}
