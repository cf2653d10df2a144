/*
 * Checks the output strip: its layout, its level scale, and how the meters behave over time.
 * Blocks go into a level source, and advanceFrame takes the peaks from it and moves the bars, hold
 * marks, clip lamps and readout. Time passes only through the dt given to advanceFrame, so the
 * tests can count frames exactly. A mouse click resets the held state. The later tests cover cost:
 * which area is repainted, when advanceFrame reports that nothing is in sight, and how wakeCheck
 * ends that rest without losing the peak it read.
 */
#include "tarrow/ui/basalt/OutputStrip.h"

#include "support/RepaintRecorder.h"
#include "support/UiTestHelpers.h"
#include "tarrow/params/ParamMakers.h"
#include "tarrow/ui/Knob.h"

#include <gtest/gtest.h>

using namespace tarrow;
using namespace tarrow::basalt;

namespace
{
// Built through CharPointer_UTF8 because juce::String takes a plain char pointer as ASCII.
const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

// Turns decibels into linear gain: -20 dB gives 0.1.
float gainFor (float db) { return std::pow (10.0f, db / 20.0f); }

/** The editor's strip: 76 x 496 with two knobs and an accessory under knob 0. */
struct StripFixture : ::testing::Test
{
    StripFixture() { strip.setBounds (0, 0, 76, 496); }

    /** One block with a single peak per channel (0 = silence); fewer levels = fewer channels. */
    void feed (std::initializer_list<float> peaksDb)
    {
        juce::AudioBuffer<float> block ((int) peaksDb.size(), 64);
        block.clear();
        int ch = 0;
        // A level of -200 or lower writes a true zero, so silence is exact and not merely very
        // quiet.
        for (auto db : peaksDb)
            block.setSample (ch++, 10, db > -200.0f ? gainFor (db) : 0.0f);
        source.addBlock (block);
    }

    void frames (int n, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < n; ++i)
            strip.advanceFrame (dt);
    }

    // The order of these members matters: the knobs refer to the parameters, and the strip to the
    // source and the knobs. They are destroyed in reverse, so the strip goes first.
    LevelMeterSource source;
    std::unique_ptr<juce::AudioParameterFloat> makeup = params::decibels ("makeup", "Makeup", -12.0f, 24.0f, 0.0f);
    std::unique_ptr<juce::AudioParameterFloat> mix = params::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);
    Knob makeupKnob { *makeup, nullptr, "Makeup", Knob::Style::bipolar };
    Knob mixKnob { *mix, nullptr, "Mix" };
    OutputStrip strip { source, { &makeupKnob, &mixKnob }, "Peak" };
};
} // namespace

TEST_F (StripFixture, LaysOutKnobsFromTheBottomWithRoomForTheAccessory)
{
    EXPECT_EQ (mixKnob.getBounds(), juce::Rectangle<int> (8, 396, 60, 86));
    EXPECT_EQ (makeupKnob.getBounds(), juce::Rectangle<int> (8, 294, 60, 86));
    // That is 496 - 83.2 - 238.4 = 174.4; the well gets what the knobs leave over.
    EXPECT_FLOAT_EQ (strip.getWell().getHeight(), 496.0f - 83.2f - 0.8f * 298.0f);

    juce::Component chip;
    strip.setAccessory (&chip, 0);
    // The knob moves up 32, from 294 to 262. The 22 high chip takes the freed space with a gap of
    // 10 above it, ending at 380 where the knob used to end. The well loses the same 32.
    EXPECT_EQ (makeupKnob.getBounds(), juce::Rectangle<int> (8, 262, 60, 86));
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (12, 358, 51, 22));
    EXPECT_EQ (mixKnob.getBounds(), juce::Rectangle<int> (8, 396, 60, 86));
    EXPECT_FLOAT_EQ (strip.getWell().getHeight(), 496.0f - 83.2f - 0.8f * 338.0f);
    EXPECT_EQ (chip.getParentComponent(), &strip);

    LevelMeterSource other;
    OutputStrip bare (other, {}, "Peak");
    bare.setBounds (0, 0, 76, 496);
    EXPECT_FLOAT_EQ (bare.getWell().getHeight(), 496.0f - 83.2f - 32.0f);
}

TEST_F (StripFixture, ScaleGivesTheUpperSixtyTwoPercentToTwentyFourDecibels)
{
    const auto well = strip.getWell();
    const auto top = well.getY() + 4.8f, span = well.getHeight() - 9.6f;
    // The scale has two straight parts: -12 is half of the first 24 dB, so 0.31, and -42 is half
    // of the remaining 36, so 0.62 + 0.19 = 0.81. Levels above 0 or below -60 stay at the ends.
    const std::pair<float, float> cases[] = { { 6.0f, 0.0f }, { 0.0f, 0.0f }, { -12.0f, 0.31f }, { -24.0f, 0.62f }, { -42.0f, 0.81f }, { -60.0f, 1.0f }, { -90.0f, 1.0f } };

    for (auto [db, share] : cases)
        EXPECT_NEAR (strip.positionOf (db), top + span * share, 1.0e-3f) << db;
}

TEST_F (StripFixture, FullScaleLightsTheLampHoldsRedAndTheBarFalls)
{
    feed ({ 0.0f, -12.0f });
    frames (1);
    // These are references into the strip, so the checks further down see the values of later
    // frames.
    const auto& left = strip.getChannel (0);
    const auto& right = strip.getChannel (1);
    EXPECT_FLOAT_EQ (left.barDb, 0.0f);
    EXPECT_FLOAT_EQ (left.holdDb, 0.0f);
    EXPECT_TRUE (left.clip);
    EXPECT_NEAR (right.barDb, -12.0f, 1.0e-4f);
    EXPECT_FALSE (right.clip);
    EXPECT_EQ (strip.readoutText(), "0.0");

    frames (60); // one second of silence
    // The bar falls by 15 dB a second.
    EXPECT_NEAR (left.barDb, -15.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (left.holdDb, 0.0f) << "the mark stays 1.5 s";
    EXPECT_TRUE (left.clip);

    frames (36); // 1.6 s after the peak: the mark dropped to the bar and holds there
    // The bar passes -22.5 dB at 1.5 s and is near -24 now, so a mark below -20 has left the peak
    // but may not be under the bar.
    EXPECT_LT (left.holdDb, -20.0f);
    EXPECT_GE (left.holdDb, left.barDb);
    EXPECT_EQ (strip.readoutText(), "0.0") << "the readout keeps the highest peak";

    // A level a hair under full scale still counts as a clip (-0.001 dB); below it does not.
    strip.mouseDown (testing_support::mouseEventFor (strip, { 40, 200 }));
    // The click above put the lamps out; without it the left lamp would still be lit from the
    // first peak and prove nothing.
    feed ({ -0.0005f, -0.01f });
    frames (1);
    EXPECT_TRUE (left.clip);
    EXPECT_FALSE (right.clip);
}

// A strip made after audio left peaks in the source (an editor reopened) does not show them.
TEST_F (StripFixture, AReopenedStripStartsAtThePresent)
{
    feed ({ 0.0f, 0.0f });
    // The fixture's strip has not run a frame, so the peaks are still waiting in the source when
    // this one is made.
    OutputStrip reopened { source, {}, "Peak" };
    reopened.setBounds (0, 0, 76, 496);
    reopened.advanceFrame (1.0f / 60.0f);
    EXPECT_FALSE (reopened.getChannel (0).clip);
    EXPECT_LT (reopened.getChannel (0).barDb, -60.0f);
}

TEST_F (StripFixture, ClickClearsLampsReadoutAndMovesTheMarksToTheBars)
{
    feed ({ 0.0f, -3.0f });
    frames (1);
    feed ({ -200.0f, -200.0f });
    // In half a second the bar falls well below its mark, so the click has a visible distance to
    // close.
    frames (30);
    // Copied by value before the click, to show that the click moves the mark and leaves the bar
    // alone.
    const auto bar = strip.getChannel (0).barDb;

    strip.mouseDown (testing_support::mouseEventFor (strip, { 40, 200 }));
    EXPECT_FALSE (strip.getChannel (0).clip);
    EXPECT_EQ (strip.readoutText(), "-");
    EXPECT_FLOAT_EQ (strip.getChannel (0).holdDb, bar);
    EXPECT_FLOAT_EQ (strip.getChannel (1).holdDb, strip.getChannel (1).barDb);

    // The readout shows the louder channel, rounded to one decimal: -12.04 reads as 12.0 after the
    // minus.
    feed ({ -12.04f, -30.0f });
    frames (1);
    EXPECT_EQ (strip.readoutText(), minus + "12.0");
}

TEST_F (StripFixture, MonoSourceDrivesBothBars)
{
    feed ({ -6.0f });
    frames (1);
    EXPECT_NEAR (strip.getChannel (0).barDb, -6.0f, 1.0e-4f);
    // With a single channel in the source, the second bar repeats the first and does not stay
    // empty.
    EXPECT_FLOAT_EQ (strip.getChannel (1).barDb, strip.getChannel (0).barDb);
    EXPECT_FLOAT_EQ (strip.getChannel (1).holdDb, strip.getChannel (0).holdDb);
}

TEST_F (StripFixture, LevelsAtOrBelowSixtyDecibelsDrawNothing)
{
    const auto well = strip.getWell().getSmallestIntegerContainer();
    // Painted before any level is fed, as the picture of an empty well.
    const auto silent = testing_support::paintToImage (strip).getClippedImage (well);

    const auto wellAfter = [&] (float db)
    {
        strip.mouseDown (testing_support::mouseEventFor (strip, { 40, 200 }));
        feed ({ db, db });
        frames (1);
        strip.mouseDown (testing_support::mouseEventFor (strip, { 40, 200 })); // the readout back to "-"
        return testing_support::paintToImage (strip).getClippedImage (well);
    };

    const auto differs = [&] (const juce::Image& a)
    { return testing_support::differingPixels (a, silent) > 0; };

    EXPECT_FALSE (differs (wellAfter (-60.0f)));
    EXPECT_FALSE (differs (wellAfter (-75.0f)));
    // The visible level comes last, because its bar would need several frames to fall out of sight
    // and could spoil the silent cases.
    EXPECT_TRUE (differs (wellAfter (-58.0f)));
}

TEST_F (StripFixture, FramesRepaintOnlyTheMeterRegionAndOnlyWhenSomethingMoved)
{
    auto& repaints = testing_support::RepaintRecorder::attach (strip);
    auto& knobRepaints = testing_support::RepaintRecorder::attach (makeupKnob);

    frames (30);
    EXPECT_EQ (repaints.count(), 0) << "a silent strip costs nothing";

    feed ({ -6.0f, -9.0f });
    frames (1);
    // An ASSERT, since the next line reads the first recorded area.
    ASSERT_EQ (repaints.count(), 1);
    EXPECT_EQ (repaints.areas[0], strip.getMeterArea());
    EXPECT_FALSE (strip.getMeterArea().intersects (makeupKnob.getBounds()));
    EXPECT_FALSE (strip.getMeterArea().intersects (mixKnob.getBounds()));
    EXPECT_TRUE (strip.getMeterArea().contains (strip.getWell().getSmallestIntegerContainer()));

    // Bars and marks fall out of sight (the marks step down every 1.5 s), then nothing is repainted.
    frames (360);
    // Clearing drops the repaints of the fall itself. From -6 dB the bar reaches -60 after 3.6 s,
    // and the mark steps to -28.5, -51 and -73.5 at 1.5, 3 and 4.5 s, so the 6 s run above is long
    // enough for both.
    repaints.clear();
    frames (30);
    EXPECT_EQ (repaints.count(), 0);
    EXPECT_EQ (knobRepaints.count(), 0);
    EXPECT_FALSE (strip.advanceFrame (1.0f / 60.0f)) << "nothing in sight: the display link may rest";
}

// While the display link rests, its check reads the source: levels nobody would see leave it at
// rest, a visible peak wakes it, and the next frame shows that peak although the check took it.
TEST_F (StripFixture, RestingStripWakesForWhatItWouldShow)
{
    feed ({ -3.0f, -3.0f });
    // About 6.7 s, enough for bars and marks to leave the well. The readout still keeps its -3 dB
    // peak.
    frames (400);
    ASSERT_FALSE (strip.advanceFrame (1.0f / 60.0f));

    feed ({ -80.0f, -75.0f });
    EXPECT_FALSE (strip.wakeCheck()) << "under the well's floor and under the readout's peak";

    // -12 dB is below the readout's -3, so it is the bar alone that gives a reason to wake.
    feed ({ -12.0f, -200.0f });
    EXPECT_TRUE (strip.wakeCheck());
    // wakeCheck has already taken the peak out of the source, so the strip must keep it for this
    // frame or the bar would miss it.
    EXPECT_TRUE (strip.advanceFrame (1.0f / 60.0f));
    EXPECT_NEAR (strip.getChannel (0).barDb, -12.0f, 0.01f);
    EXPECT_NEAR (strip.getChannel (0).holdDb, -12.0f, 0.01f);
    EXPECT_LE (strip.getChannel (1).barDb, -60.0f);

    // A click clears what the check had taken too.
    frames (400);
    strip.mouseDown (testing_support::mouseEventFor (strip, { 5.0f, 5.0f }));
    feed ({ -2.0f, -2.0f });
    EXPECT_TRUE (strip.wakeCheck());
    // This click falls between the check and the frame. It has to discard the -2 dB the check is
    // holding, or the next frame would bring back a level the user just cleared.
    strip.mouseDown (testing_support::mouseEventFor (strip, { 5.0f, 5.0f }));
    frames (1);
    EXPECT_EQ (strip.readoutText(), "-");
    EXPECT_LE (strip.getChannel (0).barDb, -60.0f);
}
