/*
 * Drives a toggle chip by calling its mouse, key and frame handlers directly, with no window or
 * timer. The on/off state changes at once, while the drawn state value moves towards its target
 * only as advanceFrame is called. The last test ties the chip to a parameter and tells host
 * changes, which show immediately, from user clicks, which animate and are wrapped in a gesture.
 */
#include "tarrow/ui/ToggleChip.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::mouseEventFor;

namespace
{
struct ChipFixture : ::testing::Test
{
    ChipFixture() { chip.setBounds (0, 0, 96, 22); }

    // Only mouseUp is sent, so the release alone has to trigger the action; (10, 10) lies inside
    // the 96 x 22 bounds.
    void click (juce::ModifierKeys mods = {}) { chip.mouseUp (mouseEventFor (chip, { 10.0f, 10.0f }, mods)); }

    ToggleChip chip { "Delta" };
    int toggles = 0, altClicks = 0;
    bool lastState = false;
};
} // namespace

TEST_F (ChipFixture, ClickTogglesAndAnimates)
{
    chip.onToggle = [this] (bool on)
    { ++toggles; lastState = on; };
    click();
    EXPECT_TRUE (chip.isOn());
    EXPECT_TRUE (lastState);
    EXPECT_FLOAT_EQ (chip.getStateTarget(), 1.0f);
    EXPECT_FLOAT_EQ (chip.getStateValue(), 0.0f);

    chip.advanceFrame (1.0f / 60.0f);
    // The approach is exponential with a 70 ms time constant: a 16.7 ms frame covers 1 -
    // exp(-0.238), about 0.21 of the way.
    const auto expected = 1.0f - std::exp (-1000.0f / 60.0f / 70.0f);
    EXPECT_NEAR (chip.getStateValue(), expected, 1.0e-5f);

    // Twenty seconds of frames must end on the target with the animation finished, so the chip
    // stops asking for frames.
    for (int i = 0; i < 200; ++i)
        chip.advanceFrame (0.1f);
    EXPECT_FLOAT_EQ (chip.getStateValue(), 1.0f);
    EXPECT_FALSE (chip.isAnimating());

    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (chip.isOn());
    EXPECT_EQ (toggles, 2);
}

TEST_F (ChipFixture, AltClickCallsItsHandlerInsteadOfToggling)
{
    chip.onToggle = [this] (bool)
    { ++toggles; };
    chip.onAltClick = [this]
    { ++altClicks; };
    click (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_EQ (altClicks, 1);
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (chip.isOn());

    // Without an alt handler, an alt-click falls back to an ordinary toggle.
    chip.onAltClick = nullptr;
    click (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (chip.isOn());
}

TEST_F (ChipFixture, ClickOutsideAndDisabledDoNothing)
{
    chip.mouseUp (mouseEventFor (chip, { 200.0f, 10.0f }));
    EXPECT_FALSE (chip.isOn());

    chip.setEnabled (false);
    click();
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Hovering over a disabled chip must not start an animation either, which the isAnimating
    // check below covers.
    chip.mouseEnter (mouseEventFor (chip, { 5.0f, 5.0f }));
    EXPECT_FALSE (chip.isOn());
    EXPECT_FALSE (chip.isAnimating());
}

TEST (ToggleChipParameter, FollowsAutomationAtOnceAndWritesOneGesturePerClick)
{
    juce::AudioParameterBool param ({ "bypass", 1 }, "Bypass", false);

    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int begins = 0, ends = 0;
    } gestures;
    param.addListener (&gestures);

    {
        // Set before the chip exists, so the constructor has to pick up the on state and start
        // with the value at 1 instead of fading in.
        param.setValueNotifyingHost (1.0f);
        ToggleChip chip ("Bypass", &param, nullptr);
        EXPECT_TRUE (chip.isOn());
        EXPECT_FLOAT_EQ (chip.getStateValue(), 1.0f);

        // Host automation: shown at once, no animation.
        param.setValueNotifyingHost (0.0f);
        EXPECT_FALSE (chip.isOn());
        EXPECT_FLOAT_EQ (chip.getStateValue(), 0.0f);
        EXPECT_FALSE (chip.isAnimating());

        // The user's click: one gesture, animated.
        chip.toggle();
        EXPECT_TRUE (param.get());
        EXPECT_TRUE (chip.isOn());
        // The parameter has already changed, but the drawn value waits for the next advanceFrame.
        EXPECT_FLOAT_EQ (chip.getStateValue(), 0.0f);
        EXPECT_TRUE (chip.isAnimating());
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }

    param.removeListener (&gestures);
}
