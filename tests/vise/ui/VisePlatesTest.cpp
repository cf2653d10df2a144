/*
 * Drives VisePlates without a window and checks it from both sides: gestures on the knobs have to
 * reach the processor's parameters, and parameter changes have to reach the controls, their help
 * texts and their enabled state. A fixture owns a processor and the plates built on it, and reads
 * or writes parameters in real units. The expected rectangles are tied to the size the fixture
 * sets. Later steps of a test go on from the state the earlier ones left, so their order matters.
 */
#include "vise/ui/VisePlates.h"

#include "support/UiTestHelpers.h"
#include "tarrow/presets/TempHome.h"
#include "tarrow/ui/Help.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

using testing_support::mouseEventFor;
using vise::VisePlates;

namespace
{
// Keeps the current position apart from the press position, so a drag can be replayed as several
// events that all refer to the same press.
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, false);
}

// Members are destroyed in reverse order: the plates go before the processor they are built on,
// and the temporary home outlasts both. Keep that order when adding members.
class VisePlatesTest : public ::testing::Test
{
protected:
    void SetUp() override { plates->setBounds (0, 0, 732, 516); }

    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }
    float real (const char* id) { return param (id).convertFrom0to1 (param (id).getValue()); }
    void set (const char* id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    juce::String help (juce::Component& c) { return c.getProperties()[tarrow::helpProperty].toString(); }

    testing_presets::TempHome home;
    vise::ViseProcessor processor;
    std::unique_ptr<VisePlates> plates = std::make_unique<VisePlates> (processor);
};

TEST_F (VisePlatesTest, PlatesAndControlsSitWhereTheDesignPutsThem)
{
    ASSERT_EQ (plates->plateRects.size(), 1u);
    // Centred across the 732 px width, (732 - 520) / 2 = 106, and ending at 359 + 133 = 492, 24 px
    // above the bottom edge.
    EXPECT_EQ (plates->plateRects[0], juce::Rectangle<int> (106, 359, 520, 133));
    // ((0.5 * 75.2 + 94) * 0.8 + 106 - 32, 359 + 15.2) = (179.28, 374.2)
    EXPECT_EQ (plates->getKnob ("Thresh").getBounds(), juce::Rectangle<int> (179, 374, 64, 106));
    // Fifth column of the same formula: (4.5 * 75.2 + 94) * 0.8 + 106 - 32 = 419.92, which rounds
    // to 420.
    EXPECT_EQ (plates->getKnob ("Release").getBounds(), juce::Rectangle<int> (420, 374, 64, 106));
    EXPECT_EQ (plates->getExtScSwitch().getBounds(), juce::Rectangle<int> (500, 402, 43, 22));
    EXPECT_EQ (plates->getKnob ("Lookahead").getBounds(), juce::Rectangle<int> (496, 450, 51, 18));
    EXPECT_EQ (plates->getAdvancedKey().getBounds(), juce::Rectangle<int> (580, 412, 29, 29));
    EXPECT_FALSE (plates->getKnob ("Color").isVisible());

    // Clicks outside the plates belong to the screen behind.
    EXPECT_FALSE (plates->hitTest (300, 100));
    EXPECT_TRUE (plates->hitTest (300, 400));
}

TEST_F (VisePlatesTest, AdvancedKeyOpensThePlateAboveAndTheChoiceSurvivesReopeningAndReload)
{
    int layouts = 0;
    plates->onLayout = [&]
    { ++layouts; };
    auto& key = plates->getAdvancedKey();
    key.onClick (nullptr);

    ASSERT_EQ (plates->plateRects.size(), 2u);
    EXPECT_EQ (plates->plateRects[1], juce::Rectangle<int> (106, 214, 520, 133));
    EXPECT_GT (layouts, 0);
    EXPECT_TRUE (plates->getKnob ("Color").isVisible());
    // ((3.5 * 147.5 + 30) * 0.8 + 106 - 45, 214 + 15.2)
    EXPECT_EQ (plates->getKnob ("Color").getBounds(), juce::Rectangle<int> (498, 229, 90, 106));
    // The icon is the minus sign alone now: one horizontal stroke.
    EXPECT_EQ (key.getIcon().getBounds().getHeight(), 0.0f);
    EXPECT_TRUE (plates->hitTest (300, 250));

    // The new plates are built from the processor's state before the assignment destroys the old
    // ones. The reference key belongs to the old plates and must not be used below this line.
    plates = std::make_unique<VisePlates> (processor);
    EXPECT_TRUE (plates->isAdvancedOpen());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    vise::ViseProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (VisePlates (reloaded).isAdvancedOpen());
}

TEST_F (VisePlatesTest, RatioLandsOnDetentsFromTheUserButNotFromTheHost)
{
    auto& ratio = plates->getKnob ("Ratio");
    // In ratio terms 6 / 5 = 1.2 is a smaller step than 5 / 4 = 1.25, while on a linear scale 5
    // would lie exactly midway.
    ratio.setFromText ("5");
    EXPECT_FLOAT_EQ (real ("ratio"), 6.0f) << "5 lies nearer 6 than 4 on the knob's logarithmic scale";

    // A drag in small steps: every value it passes is a detent.
    const auto& detents = VisePlates::ratioDetents();
    const juce::Point<float> down { 32, 40 };
    ratio.mouseDown (dragEvent (ratio, down, down));
    for (int y = 38; y > -60; y -= 3)
    {
        ratio.mouseDrag (dragEvent (ratio, { 32, (float) y }, down));
        const auto v = real ("ratio");
        EXPECT_TRUE (std::any_of (detents.begin(), detents.end(), [v] (float d)
                                  { return std::abs (d - v) < 1e-3f; }))
            << "between detents: " << v;
    }
    ratio.mouseUp (mouseEventFor (ratio, { 32, -60 }));
    EXPECT_GE (real ("ratio"), 14.0f) << "the drag passed several detents";

    // A value written straight to the parameter stays between detents; snapping belongs to the
    // knob's gestures, so automation keeps the value the host sent.
    set ("ratio", 5.0f);
    EXPECT_NEAR (real ("ratio"), 5.0f, 1e-3f);

    set ("ratio", 4.0f);
    ratio.mouseWheelMove (mouseEventFor (ratio, { 32, 40 }), { 0.0f, tarrow::WheelNotches::notchDelta(), false, false, false });
    EXPECT_FLOAT_EQ (real ("ratio"), 6.0f);
}

// A key step or a screen reader's increment is smaller than the gap between detents: it moves to
// the next detent instead of snapping back (it stuck at 1 before).
TEST_F (VisePlatesTest, RatioStepsFromDetentToDetentByKeysAndScreenReader)
{
    auto& ratio = plates->getKnob ("Ratio");
    const auto& detents = VisePlates::ratioDetents();
    set ("ratio", 1.0f);

    // Starts at index 1 because the ratio already stands on the first detent, so every key press
    // has to advance by exactly one.
    for (size_t i = 1; i < detents.size(); ++i)
    {
        ASSERT_TRUE (ratio.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_FLOAT_EQ (real ("ratio"), detents[i]) << "up " << i;
    }

    EXPECT_TRUE (ratio.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FLOAT_EQ (real ("ratio"), detents.back()) << "stays at the top";
    ASSERT_TRUE (ratio.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FLOAT_EQ (real ("ratio"), detents[detents.size() - 2]);

    // Made by hand because JUCE hands out a component's own handler only once it is in a window.
    // The value interface belongs to this handler, which has to outlive it.
    const auto handler = ratio.createAccessibilityHandler();
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    set ("ratio", 4.0f);
    const auto interval = value->getRange().getInterval();
    // Imitates a screen reader's increment: one interval added to the current normalised value.
    // The sum lies between 4 and 6 and has to end on 6; the two decrements below go from 6 to 4 to
    // 3.
    value->setValue (value->getCurrentValue() + interval);
    EXPECT_FLOAT_EQ (real ("ratio"), 6.0f);
    value->setValue (value->getCurrentValue() - interval);
    value->setValue (value->getCurrentValue() - interval);
    EXPECT_FLOAT_EQ (real ("ratio"), 3.0f);
    value->setValue (ratio.getParameter().convertTo0to1 (11.5f));
    EXPECT_FLOAT_EQ (real ("ratio"), 12.0f) << "a value set outright lands on its nearest detent";
}

TEST_F (VisePlatesTest, FeedbackStylesExplainTheRatioLimitAndDisableLookaheadUntilExtScIsOn)
{
    const juce::String shortRatio = "Ratio: how strongly level above the threshold is reduced";
    const juce::String usefulLookahead = "Lookahead: reacts to peaks before they arrive (adds latency). Drag or double-click to type";
    auto& lookahead = plates->getKnob ("Lookahead");
    auto& ratio = plates->getKnob ("Ratio");
    EXPECT_EQ (help (ratio), shortRatio);
    EXPECT_TRUE (lookahead.isEnabled());

    // Style 3 is Opto, as the style box's help below confirms. A ratio of 60 exceeds the 41:1 the
    // help names, so the limit is explained; with the external sidechain off, Lookahead is
    // disabled too.
    set ("style", 3.0f);
    set ("ratio", 60.0f);
    EXPECT_TRUE (help (ratio).contains ("41:1"));
    EXPECT_FALSE (lookahead.isEnabled());
    EXPECT_TRUE (help (lookahead).startsWith ("Lookahead: no effect in Opto and Vintage"));
    EXPECT_TRUE (help (plates->getStyleBox()).startsWith ("Style Opto:"));

    // The style and the ratio of 60 stay as they are, so the external sidechain alone lifts both
    // the limit text and the disabling.
    set ("externalSc", 1.0f);
    EXPECT_EQ (help (ratio), shortRatio);
    EXPECT_TRUE (lookahead.isEnabled());
    EXPECT_EQ (help (lookahead), usefulLookahead);

    set ("externalSc", 0.0f);
    set ("ratio", 41.0f);
    EXPECT_EQ (help (ratio), shortRatio) << "41:1 itself is reached";
}

TEST_F (VisePlatesTest, StyleBoxShowsTheStyleNameAndKneeWheelStepsTwoDecibels)
{
    set ("style", 2.0f);
    EXPECT_EQ (plates->getStyleBox().getText(), "Glue");

    set ("knee", 6.0f);
    auto& knee = plates->getKnob ("Knee");
    knee.mouseWheelMove (mouseEventFor (knee, { 32, 40 }), { 0.0f, tarrow::WheelNotches::notchDelta(), false, false, false });
    EXPECT_NEAR (real ("knee"), 8.0f, 1e-4f);
}
#if JUCE_LINUX || JUCE_BSD
// JUCE's X11 peer delivers 50/256 per wheel click (a Windows notch is 0.234375): six clicks
// moved Attack 10 -> 14 ms and one click of Knee did nothing.
TEST_F (VisePlatesTest, EveryX11WheelClickIsOneStep)
{
    // 50 / 256 = 0.1953125 is about 0.83 of a Windows notch, so a step size tuned to that notch
    // would leave one click incomplete.
    const juce::MouseWheelDetails click { 0.0f, 50.0f / 256.0f, false, false, false };

    set ("attack", 10.0f);
    auto& attack = plates->getKnob ("Attack");
    for (int i = 0; i < 6; ++i)
        attack.mouseWheelMove (mouseEventFor (attack, { 32, 40 }), click);
    EXPECT_NEAR (real ("attack"), 16.0f, 1e-3f);

    set ("knee", 6.0f);
    auto& knee = plates->getKnob ("Knee");
    knee.mouseWheelMove (mouseEventFor (knee, { 32, 40 }), click);
    EXPECT_NEAR (real ("knee"), 8.0f, 1e-4f);
}
#endif
} // namespace
