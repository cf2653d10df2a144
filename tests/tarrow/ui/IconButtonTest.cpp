/*
 * Drives one icon button with hand-made mouse and key events and counts its clicks; the text
 * before the colon becomes the name, the whole string the help text.
 */
#include "tarrow/ui/IconButton.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/Help.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::mouseEventFor;

TEST (IconButton, ClicksOnlyWhenActiveAndReleasedInside)
{
    IconButton button ({}, "Undo: take back the last change");
    button.setBounds (0, 0, 28, 28);
    int clicks = 0;
    button.onClick = [&]
    { ++clicks; };

    EXPECT_EQ (button.getName(), "Undo");
    EXPECT_EQ (findHelp (&button), "Undo: take back the last change");

    button.mouseDown (mouseEventFor (button, { 5.0f, 5.0f }));
    button.mouseUp (mouseEventFor (button, { 5.0f, 5.0f }));
    button.mouseDown (mouseEventFor (button, { 5.0f, 5.0f }));
    // The release at x = 50 lies beyond the 28 px width, so this second press adds no click and
    // the count stays at 1.
    button.mouseUp (mouseEventFor (button, { 50.0f, 5.0f }));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 2);

    button.setActive (false);
    button.mouseDown (mouseEventFor (button, { 5.0f, 5.0f }));
    button.mouseUp (mouseEventFor (button, { 5.0f, 5.0f }));
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); // consumed, ignored
    EXPECT_EQ (clicks, 2);
    // A letter is passed on, unlike Return.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress ('a')));
}
