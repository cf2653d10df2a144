/*
 * Drives the segmented switch, the dropdown and their parameter attachments with synthetic mouse
 * and key events. The switch tests watch two things: the index the control holds, and the sequence
 * of indices it hands to onChange, since a repeated report is part of the expected behaviour. One
 * test measures whether labels fit their segments instead of sending input. The attachment tests
 * put a JUCE parameter behind a control and check that input on the control reaches the parameter;
 * for the choice switch they also move the parameter and expect the control to follow.
 */
#include "tarrow/ui/basalt/SegmentSwitch.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/basalt/ChoiceAttachment.h"
#include "tarrow/ui/basalt/GlassDropdown.h"
#include "tarrow/ui/basalt/SwitchAttachment.h"

#include <gtest/gtest.h>

using namespace tarrow::basalt;
using testing_support::mouseEventFor;

namespace
{
const juce::KeyPress right (juce::KeyPress::rightKey), left (juce::KeyPress::leftKey), ret (juce::KeyPress::returnKey);
}

TEST (SegmentSwitch, SingleLabelGoesOnOffOnAndReportsMinusOneWhenOff)
{
    SegmentSwitch sw ({ "AUTO" }, "Auto");
    sw.setBounds (0, 0, 60, 22);
    std::vector<int> seen;
    sw.onChange = [&] (int i)
    { seen.push_back (i); };

    EXPECT_EQ (sw.getIndex(), -1);
    // The same point is clicked three times, so only the held state can make the results differ:
    // -1 goes to 0, back to -1, then to 0.
    for (int i = 0; i < 3; ++i)
        sw.mouseDown (mouseEventFor (sw, { 10.0f, 10.0f }));
    EXPECT_EQ (seen, (std::vector<int> { 0, -1, 0 }));

    // The third click left the switch on, so return turns it off again.
    EXPECT_TRUE (sw.keyPressed (ret));
    EXPECT_EQ (sw.getIndex(), -1);
    EXPECT_FALSE (sw.keyPressed (right)); // arrows need two labels
}

TEST (SegmentSwitch, ClicksPickTheSegmentAndArrowsClampButStillReport)
{
    SegmentSwitch sw ({ "A", "B", "C" }, "Three");
    sw.setBounds (0, 0, 90, 22);
    std::vector<int> seen;
    sw.onChange = [&] (int i)
    { seen.push_back (i); };

    // Three labels share 90 px, about 30 px each: x = 89 falls in the last segment and x = 31,
    // further down, just inside the second.
    sw.mouseDown (mouseEventFor (sw, { 89.0f, 5.0f }));
    EXPECT_EQ (sw.getIndex(), 2);
    // Already at the last index, the key is still consumed and onChange fires again with the same
    // value, which is why 2 appears twice in the list.
    EXPECT_TRUE (sw.keyPressed (right));
    EXPECT_EQ (sw.getIndex(), 2);
    EXPECT_EQ (seen, (std::vector<int> { 2, 2 }));

    sw.mouseDown (mouseEventFor (sw, { 31.0f, 5.0f }));
    EXPECT_EQ (sw.getIndex(), 1);
    // From index 1 the first press reaches 0 and the second is clamped there, yet both count as
    // handled.
    EXPECT_TRUE (sw.keyPressed (left));
    EXPECT_TRUE (sw.keyPressed (left));
    EXPECT_EQ (sw.getIndex(), 0);
    // Return steps forward by one, here from 0 to 1.
    EXPECT_TRUE (sw.keyPressed (ret));
    EXPECT_EQ (sw.getIndex(), 1);
    EXPECT_FALSE (sw.keyPressed (juce::KeyPress ('x')));

    // Emptied so that the check below sees only what the two setIndex calls report.
    seen.clear();
    sw.setIndex (1); // current: nothing
    sw.setEnabled (false);
    // While disabled, even a new index is refused: the switch stays at 1 and reports nothing.
    sw.setIndex (0);
    EXPECT_TRUE (seen.empty());
    EXPECT_EQ (sw.getIndex(), 1);
}

TEST (SegmentSwitch, OffOnLabelsToggleWherEverClicked)
{
    SegmentSwitch sw ({ "OFF", "ON" }, "Link");
    sw.setBounds (0, 0, 80, 22);
    // x = 5 lies over OFF, the current side, and still moves to ON; x = 75 then lies over ON and
    // moves back. The position plays no part.
    sw.mouseDown (mouseEventFor (sw, { 5.0f, 5.0f }));
    EXPECT_EQ (sw.getIndex(), 1);
    sw.mouseDown (mouseEventFor (sw, { 75.0f, 5.0f }));
    EXPECT_EQ (sw.getIndex(), 0);
}

// Every label of the editor's switches is drawn whole: at most squeezed to 80 %, never cut (the
// Ext SC switch read "OF | ON" at every size).
TEST (SegmentSwitch, LabelsFitTheirSegments)
{
    struct Case
    {
        juce::StringArray labels;
        int width;
    };

    for (const auto& c : { Case { { "OFF", "ON" }, 43 }, Case { { "AUTO" }, 51 } })
    {
        SegmentSwitch sw (c.labels, "switch");
        sw.setBounds (0, 0, c.width, 22);

        for (int i = 0; i < c.labels.size(); ++i)
        {
            const auto box = sw.labelArea (i);
            const auto font = tarrow::shrunkFont (SegmentSwitch::labelFont(), c.labels[i], box.getWidth());
            juce::GlyphArrangement glyphs;
            // Without an ellipsis, glyphs beyond the width are simply dropped, so a glyph count
            // below the label's length means the text was cut.
            glyphs.addCurtailedLineOfText (font, c.labels[i], 0.0f, 0.0f, box.getWidth(), false);
            EXPECT_EQ (glyphs.getNumGlyphs(), c.labels[i].length()) << c.labels[i] << " in " << box.getWidth() << " px";
        }
    }
}

TEST (SegmentSwitch, AttachmentWritesOneGestureAndFollowsTheParameter)
{
    juce::UndoManager undo;
    juce::AudioParameterChoice param ({ "style", 1 }, "Style", { "Clean", "Punch", "Glue" }, 1);
    SegmentSwitch sw ({ "CLN", "PCH", "GLU" }, "Style");
    sw.setBounds (0, 0, 90, 22);

    // Declared after the switch and the parameter, so it is destroyed before both.
    SwitchAttachment attachment (sw, param, &undo);
    EXPECT_EQ (sw.getIndex(), 1);
    EXPECT_TRUE (sw.keyPressed (right));
    EXPECT_EQ (param.getIndex(), 2);
    // The value is normalised: 0.0 is the first choice, so the switch must drop from 2 to 0.
    param.setValueNotifyingHost (0.0f);
    EXPECT_EQ (sw.getIndex(), 0);

    juce::AudioParameterBool flag ({ "autoMakeup", 1 }, "Auto", true);
    SegmentSwitch single ({ "AUTO" }, "Auto");
    SwitchAttachment flagAttachment (single, flag, &undo);
    // For a bool parameter true is index 0 and false is -1, so a lit single label reads as 0 here.
    EXPECT_EQ (single.getIndex(), 0);
    single.mouseDown (mouseEventFor (single, { 1.0f, 1.0f }));
    EXPECT_FALSE (flag.get());
}

TEST (GlassDropdown, ArrowsStepThroughChoicesAndStopAtTheEnds)
{
    juce::AudioParameterChoice param ({ "style", 1 }, "Style", { "Clean", "Punch", "Glue" }, 0);
    GlassDropdown dropdown;
    // The texts shown are passed separately from the parameter's own choice names, hence "CLEAN"
    // below where the parameter says "Clean".
    ChoiceAttachment attachment (dropdown, param, nullptr, { "CLEAN", "PUNCH", "GLUE" });

    EXPECT_EQ (dropdown.getText(), "CLEAN");
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (param.getIndex(), 0);
    // Down and right both step forward: 0 to 1, 1 to 2, and the third press stops at 2.
    dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    dropdown.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    dropdown.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (param.getIndex(), 2);
    EXPECT_EQ (dropdown.getText(), "GLUE");

    juce::PopupMenu menu;
    dropdown.buildMenu (menu);
    EXPECT_EQ (menu.getNumItems(), 3);

    GlassDropdown bare;
    EXPECT_TRUE (bare.keyPressed (juce::KeyPress (juce::KeyPress::downKey))); // no callbacks: ignored safely
}
