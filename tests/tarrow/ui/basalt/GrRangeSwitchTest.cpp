/*
 * Checks a switch that steps a gain reduction range through 6, 12, 24 and 48 dB. The switch gets
 * the range through a getter and hands changes to a setter, so the fixture's range field is the
 * one stored value that keys, menu and accessibility text all follow. A stored value need not be
 * one of the choices; it is matched to the nearest one first.
 */
#include "tarrow/ui/basalt/GrRangeSwitch.h"

#include "tarrow/ui/Help.h"

#include <gtest/gtest.h>

using namespace tarrow::basalt;

namespace
{
/** The switch wired to a stored range, as the history screen does. */
struct GrRangeSwitchFixture : ::testing::Test
{
    GrRangeSwitchFixture()
    {
        rangeSwitch.setSize (44, 20);
        rangeSwitch.getter = [this]
        { return range; };
        rangeSwitch.setter = [this] (float r)
        { range = r; ++sets; };
    }

    bool press (int keyCode) { return rangeSwitch.keyPressed (juce::KeyPress (keyCode)); }

    GrRangeSwitch rangeSwitch;
    float range = 24.0f;
    // Counts setter calls, so a test can tell a full wrap back to the same range from no change at
    // all.
    int sets = 0;
};
} // namespace

TEST (GrRangeSwitchChoice, NearestChoiceWithTiesToTheSmaller)
{
    // 9, 18 and 36 lie midway between two choices and go to the smaller; a little more goes to the
    // larger. Values outside 6 to 48 take the nearest end.
    const std::pair<float, float> cases[] = { { 0.0f, 6.0f }, { 9.0f, 6.0f }, { 9.1f, 12.0f }, { 18.0f, 12.0f }, { 36.0f, 24.0f }, { 36.1f, 48.0f }, { 500.0f, 48.0f }, { -5.0f, 6.0f } };

    for (auto [range, expected] : cases)
        EXPECT_EQ (GrRangeSwitch::choices[(size_t) GrRangeSwitch::nearestIndex (range)], expected) << range;

    GrRangeSwitch unwired;
    EXPECT_EQ (unwired.currentIndex(), 1) << "12 dB without a getter";
}

TEST_F (GrRangeSwitchFixture, ArrowKeysStepAndWrapBothWays)
{
    // From 24 the four presses give 48, 6, 12 and 24 again.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (range, 24.0f);
    EXPECT_EQ (sets, 4);

    range = 48.0f;
    press (juce::KeyPress::rightKey);
    EXPECT_FLOAT_EQ (range, 6.0f);
    press (juce::KeyPress::leftKey);
    EXPECT_FLOAT_EQ (range, 48.0f);
    press (juce::KeyPress::downKey);
    EXPECT_FLOAT_EQ (range, 24.0f);

    // A stored range between choices steps from its nearest choice.
    range = 10.0f;
    // 10 is nearest to 12, so one step up lands on 24, not on 12.
    press (juce::KeyPress::upKey);
    EXPECT_FLOAT_EQ (range, 24.0f);

    // An unused key returns false, which lets JUCE offer it to other components.
    EXPECT_FALSE (press ('a'));
}

TEST_F (GrRangeSwitchFixture, MenuListsTheChoicesWithTheCurrentOneTicked)
{
    // 13 is not a choice, so the tick has to go to 12, its nearest.
    range = 13.0f;
    const auto menu = rangeSwitch.buildMenu();
    juce::StringArray texts, ticked;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.text);
        if (item.isTicked)
            ticked.add (item.text);
    }

    EXPECT_EQ (texts, juce::StringArray ({ "GR range", "6 dB", "12 dB", "24 dB", "48 dB" }));
    EXPECT_EQ (ticked, juce::StringArray ({ "12 dB" }));
}

TEST_F (GrRangeSwitchFixture, AccessibleAsAComboBoxWithItsRangeAsText)
{
    const auto handler = rangeSwitch.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Gain reduction range");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "24 dB");
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_TRUE (tarrow::findHelp (&rangeSwitch).startsWith ("GR range: "));
    EXPECT_TRUE (rangeSwitch.getWantsKeyboardFocus());
}
