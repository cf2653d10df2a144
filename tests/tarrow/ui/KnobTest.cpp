/*
 * Feeds hand-built mouse, wheel, key and text input to real knobs and checks the parameter value,
 * the gestures a host would see and the knob's own display state. The fixture's helpers pass
 * events to the knob, which edits the parameter, whose listener counts begins, ends and changes.
 * Values read from the knob are normalised to 0..1, while the fixture's reader gives dB. Animation
 * moves on when a test advances a frame, and closing a text entry needs the message queue to be
 * pumped. The palette is shared state, so the layout test puts it back.
 */
#include "tarrow/ui/Knob.h"

#include "support/MessagePump.h"
#include "support/RepaintRecorder.h"
#include "support/TestProduct.h"
#include "support/UiTestHelpers.h"
#include "tarrow/params/ParamMakers.h"
#include "tarrow/ui/AutoReleaseLink.h"
#include "vise/ViseRules.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::mouseEventFor;

namespace
{
/** What a host sees of one parameter: gestures and value changes. */
struct RecordingHost : juce::AudioProcessorParameter::Listener
{
    // Registers for the object's whole life, so the parameter has to outlive it; declare it after
    // the parameter, as the fixture does.
    explicit RecordingHost (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~RecordingHost() override { param.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& param;
    int begins = 0, ends = 0, changes = 0;
};

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// The press point is given apart from the current position, so the distance dragged can be worked
// out. The closing false says the mouse was not dragged, which leaves the knob to judge that from
// the positions.
juce::MouseEvent eventAt (Knob& knob, juce::Point<float> pos, juce::Point<float> downAt, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, downAt, now, clicks, false);
}

juce::MouseWheelDetails notches (float n, bool reversed = false)
{
    juce::MouseWheelDetails w {};
    // Scaling by the delta of one notch lets tests count in notches: 1 is a full step of the
    // wheel, 0.5 half of one.
    w.deltaY = n * tarrow::WheelNotches::notchDelta();
    w.isReversed = reversed;
    return w;
}

/** A dB knob over -12..12 (24 dB span: whole-dB wheel steps), in the basalt skin's 60 x 86. */
struct KnobFixture : ::testing::Test
{
    KnobFixture()
    {
        knob.setBounds (0, 0, 60, 86);
        // 0 dB is the middle of -12..12, so tests start at 0.5 normalised. This sets the value
        // without a gesture, which leaves the begin and end counters at 0.
        param->setValueNotifyingHost (param->convertTo0to1 (0.0f));
    }

    float real() const { return param->get(); }

    /** A press, drag events through the points (each with its modifiers) and a release. */
    void drag (juce::Point<float> from, std::initializer_list<std::pair<juce::Point<float>, juce::ModifierKeys>> moves)
    {
        knob.mouseDown (eventAt (knob, from, from, left));
        auto last = from;
        for (auto [pos, mods] : moves)
            knob.mouseDrag (eventAt (knob, last = pos, from, mods));
        knob.mouseUp (eventAt (knob, last, from, {}));
    }

    void wheel (float n, juce::ModifierKeys mods = {}, bool reversed = false)
    {
        knob.mouseWheelMove (eventAt (knob, { 30, 40 }, { 30, 40 }, mods), notches (n, reversed));
    }

    bool key (int code, juce::ModifierKeys mods = {}) { return knob.keyPressed (juce::KeyPress (code, mods, 0)); }

    // Order matters here: listener and knob refer to the parameter, so it is built first and,
    // members being destroyed in reverse, goes last.
    std::unique_ptr<juce::AudioParameterFloat> param = params::decibels ("gain", "Gain", -12.0f, 12.0f, 0.0f);
    RecordingHost host { *param };
    Knob knob { *param, nullptr, "Gain" };
};
} // namespace

TEST_F (KnobFixture, DragStartsAfterThreeEuclideanPixelsAndIsOneGesture)
{
    // A 2 px wobble (2.83 px at most) is still a click.
    drag ({ 30, 40 }, { { { 32, 40 }, left }, { { 32, 42 }, left }, { { 31, 41 }, left } });
    EXPECT_FLOAT_EQ (real(), 0.0f);
    EXPECT_EQ (host.begins, 0);

    // 3 px starts the drag there, then 44 px up is a fifth of the range and 88 px right a tenth.
    drag ({ 30, 40 }, { { { 30, 37 }, left }, { { 30, -7 }, left }, { { 118, -7 }, left } });
    // From 0.5, 44 px up adds 0.2 and 88 px right 0.1. The first 3 px add nothing, because the
    // drag is anchored where it starts.
    EXPECT_NEAR (knob.getCurrent(), 0.8f, 1.0e-5f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_FALSE (knob.isDragging());
    EXPECT_FLOAT_EQ (knob.getDragGlowValue(), 0.0f) << "released before any frame";
}

// After a drag the pointer comes back: to the dial's centre, or for a value box (no dial) to where
// the drag began, not the knob's top-left corner.
TEST_F (KnobFixture, TheDraggedPointerComesBackWhereItBelongs)
{
    juce::Component top;
    // The offsets make a local point mistaken for a global one show up: with the knob at (40, 30)
    // in here, its (12, 9) is (252, 189) on screen.
    top.setBounds (200, 150, 300, 300);
    top.addAndMakeVisible (knob);
    knob.setBounds (40, 30, 60, 86);

    drag ({ 30, 40 }, { { { 30, 0 }, {} } });
    EXPECT_EQ (juce::Desktop::getMousePosition(), knob.localPointToGlobal (knob.getDialBounds().getCentre()).roundToInt());

    knob.setValueOnly (true);
    knob.setBounds (40, 30, 58, 19);
    drag ({ 12, 9 }, { { { 12, -40 }, {} } });
    EXPECT_EQ (juce::Desktop::getMousePosition(), knob.localPointToGlobal (juce::Point<int> (12, 9)));
}

TEST_F (KnobFixture, ShiftMidDragChangesTheRateWithoutAJump)
{
    knob.mouseDown (eventAt (knob, { 30, 100 }, { 30, 100 }, left));
    // 4 px passes the 3 px threshold and anchors the drag at y = 96; the next 44 px, up to 52,
    // give the 0.2 that takes 0.5 to 0.7.
    knob.mouseDrag (eventAt (knob, { 30, 96 }, { 30, 100 }, left));
    knob.mouseDrag (eventAt (knob, { 30, 52 }, { 30, 100 }, left));
    EXPECT_NEAR (knob.getCurrent(), 0.7f, 1.0e-5f);

    // Repeating the position with only the modifier changed isolates the change of rate. If the
    // whole distance were rescaled, the value would drop to 0.52.
    knob.mouseDrag (eventAt (knob, { 30, 52 }, { 30, 100 }, shift));
    EXPECT_NEAR (knob.getCurrent(), 0.7f, 1.0e-5f) << "pressing Shift alone moves nothing";

    knob.mouseDrag (eventAt (knob, { 30, 8 }, { 30, 100 }, shift));
    EXPECT_NEAR (knob.getCurrent(), 0.72f, 1.0e-5f) << "44 px fine is a fiftieth";

    knob.mouseDrag (eventAt (knob, { 30, 8 }, { 30, 100 }, left));
    knob.mouseDrag (eventAt (knob, { 30, -36 }, { 30, 100 }, left));
    EXPECT_NEAR (knob.getCurrent(), 0.92f, 1.0e-5f) << "releasing Shift re-anchors too";
    knob.mouseUp (eventAt (knob, { 30, -36 }, { 30, 100 }, {}));
    EXPECT_EQ (host.begins, 1);
}

TEST_F (KnobFixture, DisablingMidDragEndsTheGestureOnce)
{
    knob.mouseDown (eventAt (knob, { 30, 40 }, { 30, 40 }, left));
    knob.mouseDrag (eventAt (knob, { 30, 30 }, { 30, 40 }, left));
    ASSERT_TRUE (knob.isDragging());

    knob.setEnabled (false);
    EXPECT_FALSE (knob.isDragging());
    EXPECT_FALSE (knob.isArmed());
    EXPECT_EQ (host.ends, 1);

    // Late events from a button still held down must neither move the value nor open or close
    // another gesture; 30 px more would otherwise add about 0.14.
    knob.mouseDrag (eventAt (knob, { 30, 0 }, { 30, 40 }, left));
    knob.mouseUp (eventAt (knob, { 30, 0 }, { 30, 40 }, {}));
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_FLOAT_EQ (knob.getCurrent(), 0.5f);
}

TEST_F (KnobFixture, WheelStepsOnTheUnitGridWithRemaindersAndDirection)
{
    param->setValueNotifyingHost (param->convertTo0to1 (3.4f));
    // The step goes to the next whole dB, not 1 dB on: 3.4 becomes 4, not 4.4. With Shift the grid
    // is finer and 3.4 becomes 3.6.
    wheel (1.0f);
    EXPECT_NEAR (real(), 4.0f, 1.0e-4f);

    param->setValueNotifyingHost (param->convertTo0to1 (3.4f));
    wheel (1.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (real(), 3.6f, 1.0e-4f);

    // Two half notches make one step; a reversed wheel goes the other way.
    wheel (0.5f);
    EXPECT_NEAR (real(), 3.6f, 1.0e-4f);
    wheel (0.5f);
    EXPECT_NEAR (real(), 4.0f, 1.0e-4f);
    wheel (2.0f, {}, true);
    EXPECT_NEAR (real(), 2.0f, 1.0e-4f);

    // A half notch left over does not carry into the opposite direction.
    wheel (0.6f);
    wheel (-0.6f);
    EXPECT_NEAR (real(), 2.0f, 1.0e-4f);

    // Each notch run is its own gesture.
    EXPECT_EQ (host.begins, 4);
    EXPECT_EQ (host.ends, 4);
}

TEST_F (KnobFixture, WheelWithoutAStepFunctionMovesAFixedShare)
{
    // Without a step function a notch moves 0.04 of the range, and 0.005 with Shift: 0.5 to 0.54,
    // then back to 0.535.
    knob.wheelStep = nullptr;
    wheel (1.0f);
    EXPECT_NEAR (knob.getCurrent(), 0.54f, 1.0e-5f);
    wheel (-1.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (knob.getCurrent(), 0.535f, 1.0e-5f);
}

TEST (KnobWheel, RatioStepsThroughTheLogRangeAndStopsAtTheTop)
{
    auto ratio = params::ratio ("ratio", "Ratio", 1.0f, 20.0f, 4.0f);
    Knob knob (*ratio, nullptr, "Ratio");
    std::vector<float> seen;

    for (int i = 0; i < 9; ++i)
    {
        knob.mouseWheelMove (mouseEventFor (knob, { 5, 5 }), notches (1.0f));
        // Rounding to three decimals hides the float error of converting to 0..1 and back, so that
        // the list can be compared exactly.
        seen.push_back (std::round (ratio->get() * 1000.0f) / 1000.0f);
    }

    EXPECT_EQ (seen, (std::vector<float> { 6, 8, 10, 12, 14, 16, 18, 20, 20 }));
}

TEST (KnobWheel, DisabledKnobPassesTheWheelToItsParent)
{
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;

    auto gain = params::decibels ("gain", "Gain", -12.0f, 12.0f, 0.0f);
    Knob knob (*gain, nullptr, "Gain");
    parent.addAndMakeVisible (knob);
    knob.setEnabled (false);
    knob.mouseWheelMove (mouseEventFor (knob, { 5, 5 }), notches (1.0f));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_FLOAT_EQ (gain->get(), 0.0f);
}

TEST_F (KnobFixture, KeysStepEachAsItsOwnGesture)
{
    struct KeyCase
    {
        int code;
        juce::ModifierKeys mods;
        float from, expected;
    };
    const juce::ModifierKeys shiftKey (juce::ModifierKeys::shiftModifier);
    // Arrows move 0.02, or 0.005 with Shift, and the page keys 0.1; page down from 0.05 stops at
    // 0. Delete and Backspace return to the parameter's default, 0 dB, which is 0.5.
    const KeyCase cases[] = { { juce::KeyPress::upKey, {}, 0.5f, 0.52f }, { juce::KeyPress::rightKey, shiftKey, 0.5f, 0.505f }, { juce::KeyPress::downKey, {}, 0.5f, 0.48f }, { juce::KeyPress::leftKey, shiftKey, 0.5f, 0.495f }, { juce::KeyPress::pageUpKey, {}, 0.5f, 0.6f }, { juce::KeyPress::pageDownKey, {}, 0.05f, 0.0f }, { juce::KeyPress::endKey, {}, 0.3f, 1.0f }, { juce::KeyPress::homeKey, {}, 0.3f, 0.0f }, { juce::KeyPress::deleteKey, {}, 0.9f, 0.5f }, { juce::KeyPress::backspaceKey, {}, 0.1f, 0.5f } };
    int n = 0;

    for (const auto& c : cases)
    {
        param->setValueNotifyingHost (c.from);
        EXPECT_TRUE (key (c.code, c.mods));
        EXPECT_NEAR (knob.getCurrent(), c.expected, 1.0e-5f) << "case " << n;
        EXPECT_EQ (host.begins, ++n);
        EXPECT_EQ (host.ends, n);
    }

    EXPECT_FALSE (key ('x'));
    knob.setEnabled (false);
    EXPECT_FALSE (key (juce::KeyPress::upKey));
}

TEST_F (KnobFixture, ResetGoesToTheOwnDefaultOrTheParameters)
{
    param->setValueNotifyingHost (0.9f);
    knob.mouseDown (eventAt (knob, { 30, 40 }, { 30, 40 }, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    EXPECT_NEAR (real(), 0.0f, 1.0e-4f);
    EXPECT_FALSE (knob.isArmed());

    knob.defaultValue = []
    { return -6.0f; };
    // The knob's own default is in dB, not 0..1, and wins over the parameter's 0 dB; Ctrl works
    // here as Alt did above.
    knob.mouseDown (eventAt (knob, { 30, 40 }, { 30, 40 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier)));
    EXPECT_NEAR (real(), -6.0f, 1.0e-4f);
}

TEST_F (KnobFixture, SnapAndClampApplyToEveryEdit)
{
    knob.snap = [] (float, float value)
    { return value > 0.0f ? 2.0f : 0.25f; }; // out of 0..1 on purpose
    int calls = 0;
    knob.onValueChange = [&]
    { ++calls; };
    // Clamping has to come after the snap: 0.7 snaps to 2, which is cut to 1. For -3 the snap
    // gives 0.25, already in range.
    knob.setNormalised (0.7f, false);
    EXPECT_FLOAT_EQ (knob.getCurrent(), 1.0f);
    knob.setNormalised (-3.0f, false);
    EXPECT_FLOAT_EQ (knob.getCurrent(), 0.25f);
    EXPECT_EQ (calls, 2);
}

TEST (KnobText, DigitFreeTextIsRefusedButInfinityPassesOn)
{
    auto ratio = params::ratio ("ratio", "Ratio", 1.0f, 100.0f, 4.0f);
    RecordingHost host (*ratio);
    Knob knob (*ratio, nullptr, "Ratio");

    for (const char* refused : { "abc", "   ", "", "ratio" })
        knob.setFromText (refused);
    EXPECT_EQ (host.begins, 0);
    EXPECT_FLOAT_EQ (ratio->get(), 4.0f);

    // Has no digit but is accepted, spaces and capitals included, and means the top of the range,
    // 100.
    knob.setFromText (" INF ");
    EXPECT_FLOAT_EQ (ratio->get(), 100.0f);
    knob.setFromText ("8");
    EXPECT_NEAR (ratio->get(), 8.0f, 1.0e-3f);
    knob.setFromText (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
    EXPECT_FLOAT_EQ (ratio->get(), 100.0f);

    knob.setEnabled (false);
    knob.setFromText ("2");
    EXPECT_FLOAT_EQ (ratio->get(), 100.0f);
}

TEST (KnobText, ChoiceParametersTakeTheirNames)
{
    juce::AudioParameterChoice style ({ "style", 1 }, "Style", { "Clean", "Punch", "Glue" }, 0);
    Knob knob (style, nullptr, "Style");
    // A choice's name has no digit yet is accepted, so the digit rule for numbers must not be
    // applied to choice parameters.
    knob.setFromText ("Glue");
    EXPECT_EQ (style.getIndex(), 2);
}

TEST_F (KnobFixture, MenuOffersPasteOnlyForShortTextWithADigit)
{
    // Spaces are tolerated, a digit is needed, and the length is limited: 23 characters pass and
    // 24 do not.
    const std::pair<const char*, bool> cases[] = { { "-3.5 dB", true },
                                                   { "  12  ", true },
                                                   { "abc", false },
                                                   { "", false },
                                                   { "12345678901234567890123", true },
                                                   { "123456789012345678901234", false } };

    for (auto [clip, allowed] : cases)
    {
        EXPECT_EQ (Knob::canPaste (clip), allowed) << clip;
        const auto menu = knob.buildContextMenu (clip);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            // 4 is the id of the paste entry, whose enabled state has to agree with canPaste for
            // the same clipboard text.
            if (it.getItem().itemID == 4)
            {
                EXPECT_EQ (it.getItem().isEnabled, allowed) << clip;
            }
        }
    }

    const auto texts = [&]
    {
        const auto menu = knob.buildContextMenu ("1");
        juce::StringArray result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.add (it.getItem().text);
        return result;
    };
    // The iterator also visits the header with the knob's name and the separator, whose text is
    // empty, so indices such as texts()[1] count them.
    EXPECT_EQ (texts(), juce::StringArray ({ "Gain", "Reset to default", "Enter value...", "", "Copy value", "Paste value" }));

    knob.defaultValue = []
    { return 0.0f; };
    EXPECT_EQ (texts()[1], "Reset");
}

TEST_F (KnobFixture, TextEntryCommitsOnReturnAndClosesLater)
{
    knob.mouseDoubleClick (eventAt (knob, { 30, 40 }, { 30, 40 }, left, 2));
    auto* entry = knob.getTextEntry();
    ASSERT_NE (entry, nullptr);
    // The cast to the base class is needed because AudioParameterFloat makes its getText private.
    // 0.5 is the normalised value of 0 dB.
    EXPECT_EQ (entry->getText(), static_cast<juce::RangedAudioParameter&> (*param).getText (0.5f, 32));
    EXPECT_EQ (entry->getHighlightedText(), entry->getText());
    EXPECT_EQ (entry->getBounds(), juce::Rectangle<int> (0, 66, 60, 20)) << "84 wide at most, centred on the value box";

    entry->setText ("-4.5");
    entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The entry goes away through the message queue, so messages are pumped until it is gone. The
    // entry pointer must not be used after this.
    EXPECT_GE (testing_support::pumpMessagesUntil ([&]
                                                   { return knob.getTextEntry() == nullptr; },
                                                   2000.0),
               0.0);
    // Typed values are not pulled to the wheel's whole-dB grid: -4.5 stays -4.5.
    EXPECT_NEAR (real(), -4.5f, 1.0e-4f);
    EXPECT_EQ (host.begins, 1);
}

TEST_F (KnobFixture, EscapeOutsideClickAndDisablingCloseWithoutCommitting)
{
    juce::Component elsewhere;

    const std::function<void()> closers[] = {
        [&]
        { knob.getTextEntry()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [&]
        {
            // A click inside the entry keeps it open; one anywhere else closes it.
            Knob::OutsideClickWatcher (knob).mouseDown (mouseEventFor (*knob.getTextEntry(), { 2, 2 }));
            EXPECT_EQ (knob.getTextEntry() != nullptr, true);
            Knob::OutsideClickWatcher (knob).mouseDown (mouseEventFor (elsewhere, { 2, 2 }));
        },
        [&]
        { knob.setEnabled (false); },
    };

    for (const auto& close : closers)
    {
        knob.setEnabled (true);
        EXPECT_TRUE (key (juce::KeyPress::returnKey));
        ASSERT_NE (knob.getTextEntry(), nullptr);
        // A value other than 0 dB, so that a commit by mistake would be seen in the check below.
        knob.getTextEntry()->setText ("7");
        close();
        EXPECT_GE (testing_support::pumpMessagesUntil ([&]
                                                       { return knob.getTextEntry() == nullptr; },
                                                       2000.0),
                   0.0);
        EXPECT_FLOAT_EQ (real(), 0.0f);
    }

    EXPECT_EQ (host.begins, 0);
}

TEST (KnobTextEntry, ClosingAfterTheKnobIsGoneDoesNothing)
{
    auto gain = params::decibels ("gain", "Gain", -12.0f, 12.0f, 0.0f);
    auto knob = std::make_unique<Knob> (*gain, nullptr, "Gain");
    knob->setBounds (0, 0, 60, 86);
    knob->openTextEntry();
    // Closing is left pending while the knob is destroyed, so the queued work has to cope with a
    // knob that is gone.
    knob->closeTextEntry();
    knob.reset();

    int later = 0;
    // Queued after the pending close and run in order, so once it has counted, the close has had
    // its turn. The wait also keeps the captured local alive until then.
    juce::MessageManager::callAsync ([&]
                                     { ++later; });
    EXPECT_GE (testing_support::pumpMessagesUntil ([&]
                                                   { return later == 1; },
                                                   2000.0),
               0.0);
}

TEST (KnobUndo, ADragIsOneUndoStep)
{
    testing_support::TestProduct processor;
    auto& gain = *processor.apvts.getParameter ("gain");
    RecordingHost host (gain);
    Knob knob (gain, &processor.undoManager, "Gain");
    knob.setBounds (0, 0, 60, 86);
    const auto start = gain.getValue();

    knob.mouseDown (eventAt (knob, { 30, 40 }, { 30, 40 }, left));
    // Six events, from y = 36 down to 6: the first only anchors the drag, the other five cover 30
    // px. At 220 px for the full range that is about 0.136, hence the checks for more than 0.1 and
    // more than 3 changes.
    for (float y = 36.0f; y > 0.0f; y -= 6.0f)
        knob.mouseDrag (eventAt (knob, { 30, y }, { 30, 40 }, left));
    knob.mouseUp (eventAt (knob, { 30, 0 }, { 30, 40 }, {}));
    ASSERT_GT (gain.getValue(), start + 0.1f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_GT (host.changes, 3);

    // Copying the state first writes pending parameter values into the value tree, where the undo
    // manager records them; without it the undo below might find nothing yet.
    processor.apvts.copyState();
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_NEAR (gain.getValue(), start, 1.0e-5f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (KnobFixture, AutomationGlidesADragJumpsAndASettledKnobCostsNothing)
{
    auto& repaints = testing_support::RepaintRecorder::attach (knob);

    param->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (knob.getCurrent(), 1.0f);
    EXPECT_FLOAT_EQ (knob.getShownValue(), 0.5f);
    knob.advanceFrame (1.0f / 60.0f);
    // An exponential approach with a time constant of 45 ms: one frame of 16.7 ms covers 1 -
    // exp(-0.37), about 31 % of the way, so 0.5 goes to roughly 0.655.
    EXPECT_NEAR (knob.getShownValue(), 0.5f + 0.5f * (1.0f - std::exp (-1000.0f / 60.0f / 45.0f)), 1.0e-5f);
    // The limit of 100 frames ends the loop should the glide never settle; it must land on the
    // target exactly, not just near it.
    for (int i = 0; i < 100 && knob.isAnimating(); ++i)
        knob.advanceFrame (0.1f);
    EXPECT_FALSE (knob.isAnimating());
    EXPECT_FLOAT_EQ (knob.getShownValue(), 1.0f);

    repaints.clear();
    for (int i = 0; i < 10; ++i)
        knob.advanceFrame (1.0f / 60.0f);
    param->setValueNotifyingHost (1.0f);
    EXPECT_EQ (repaints.count(), 0);

    knob.mouseDown (eventAt (knob, { 30, 80 }, { 30, 80 }, left));
    knob.mouseDrag (eventAt (knob, { 30, 120 }, { 30, 80 }, left));
    knob.mouseDrag (eventAt (knob, { 30, 130 }, { 30, 80 }, left));
    EXPECT_FLOAT_EQ (knob.getShownValue(), knob.getCurrent()) << "the dial follows the hand at once";
    EXPECT_FLOAT_EQ (knob.getDragGlowValue(), 0.0f);
    knob.advanceFrame (1.0f / 60.0f);
    EXPECT_GT (knob.getDragGlowValue(), 0.0f);
    knob.mouseUp (eventAt (knob, { 30, 130 }, { 30, 80 }, {}));
}

TEST_F (KnobFixture, HoverFollowsTheMouseOnlyWhileEnabled)
{
    knob.mouseEnter (mouseEventFor (knob, { 5, 5 }));
    knob.advanceFrame (0.1f);
    EXPECT_GT (knob.getHoverValue(), 0.5f);
    knob.setEnabled (false);
    for (int i = 0; i < 50; ++i)
        knob.advanceFrame (0.1f);
    EXPECT_FLOAT_EQ (knob.getHoverValue(), 0.0f);
    knob.mouseEnter (mouseEventFor (knob, { 5, 5 }));
    EXPECT_FALSE (knob.isAnimating());
}

TEST_F (KnobFixture, AccessibleAsASliderWithValueTextAndAMenu)
{
    const auto handler = knob.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::showMenu));
    EXPECT_EQ (knob.getTitle(), "Gain");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_DOUBLE_EQ (value->getRange().getMinimumValue(), 0.0);
    EXPECT_DOUBLE_EQ (value->getRange().getMaximumValue(), 1.0);
    EXPECT_DOUBLE_EQ (value->getRange().getInterval(), 0.01);

    // The accessible value is normalised, so 0.75 is -12 + 0.75 * 24 = 6 dB, while the text form
    // below takes dB. Each of the two setters makes one gesture.
    value->setValue (0.75);
    EXPECT_NEAR (real(), 6.0f, 1.0e-4f);
    EXPECT_EQ (value->getCurrentValueAsString(), knob.displayText());
    value->setValueAsString ("-3");
    EXPECT_NEAR (real(), -3.0f, 1.0e-4f);
    EXPECT_EQ (host.begins, 2);
}

TEST (KnobLayout, EachSkinPlacesDialLabelAndValue)
{
    const auto saved = currentPalette();
    auto gain = params::decibels ("gain", "Gain", -12.0f, 12.0f, 0.0f);

    struct LayoutCase
    {
        Skin skin;
        bool valueOnly;
        Knob::Size size;
        juce::Rectangle<float> dial;
        juce::Rectangle<int> label, value;
    };
    // The dial is centred across the 60 px: (60 - 47) / 2 is 6.5, and likewise 14 for 32 and 5 for
    // 50. Basalt puts the label on top, the others below the dial; with the value alone, dial and
    // label are empty and the value takes the whole knob.
    const LayoutCase cases[] = {
        { Skin::basalt, false, Knob::medium, { 6.5f, 16.0f, 47.0f, 47.0f }, { 0, 0, 60, 16 }, { 2, 67, 56, 19 } },
        { Skin::basalt, true, Knob::medium, {}, {}, { 0, 0, 60, 86 } },
        { Skin::instrument, false, Knob::small, { 14.0f, 0.0f, 32.0f, 32.0f }, { 0, 36, 60, 17 }, { 0, 53, 60, 17 } },
        { Skin::studio, false, Knob::medium, { 5.0f, 0.0f, 50.0f, 50.0f }, { 0, 50, 60, 17 }, { 0, 67, 60, 17 } },
    };

    for (const auto& c : cases)
    {
        // Fresh for each case, since applySkin takes the accent by reference and basalt overwrites
        // it.
        auto accent = Accent {};
        applySkin (c.skin, accent);
        Knob knob (*gain, nullptr, "Gain");
        knob.setValueOnly (c.valueOnly);
        knob.setKnobSize (c.size);
        knob.setBounds (0, 0, 60, c.skin == Skin::basalt ? 86 : (c.skin == Skin::instrument ? 68 : 86));
        EXPECT_EQ (knob.getDialBounds(), c.dial) << (int) c.skin;
        EXPECT_EQ (knob.getLabelBounds(), c.label) << (int) c.skin;
        EXPECT_EQ (knob.getValueBounds(), c.value) << (int) c.skin;
    }

    // EXPECT failures do not leave the test, so the palette is restored even when a case does not
    // match.
    currentPalette() = saved;
}

TEST (AutoReleaseLinkTest, BottomOfTheRangeIsAutoAndTheSwitchFollowsBothWays)
{
    auto release = params::timeMs ("release", "Release", 5.0f, 2500.0f, 120.0f);
    juce::AudioParameterBool autoRelease ({ "autoRelease", 1 }, "Auto Release", false);
    RecordingHost switchHost (autoRelease);
    Knob knob (*release, nullptr, "Release");
    // Declared last so that it is destroyed before the knob and the parameters it works with.
    AutoReleaseLink link (knob, *release, autoRelease, vise::ViseRules::isAutoRelease, nullptr);

    EXPECT_EQ (knob.displayText(), "120 ms");

    // Home goes to the bottom of the range, which the link treats as automatic, turning the switch
    // on in a gesture of its own.
    knob.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_EQ (knob.displayText(), "Auto");
    EXPECT_TRUE (autoRelease.get());
    EXPECT_EQ (switchHost.begins, 1);
    EXPECT_EQ (switchHost.ends, 1);

    knob.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_EQ (switchHost.begins, 1) << "already on: no second gesture";

    knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FALSE (autoRelease.get());
    EXPECT_NE (knob.displayText(), "Auto");
    EXPECT_EQ (switchHost.begins, 2);

    // Automation of release alone does not touch the switch (only user edits do).
    release->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (autoRelease.get());
    // The text follows the release value alone, so it reads Auto although the switch is still off.
    EXPECT_EQ (knob.displayText(), "Auto");
}
