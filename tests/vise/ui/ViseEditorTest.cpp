#include "vise/ui/ViseEditor.h"

#include "support/RepaintRecorder.h"
#include "support/UiTestHelpers.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

namespace
{
struct ViseEditorTest : ::testing::Test
{
    std::unique_ptr<vise::ViseEditor> open()
    {
        return std::unique_ptr<vise::ViseEditor> (dynamic_cast<vise::ViseEditor*> (processor.createEditor()));
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }

    testing_presets::TempHome home;
    vise::ViseProcessor processor;
};

TEST_F (ViseEditorTest, ContentHoldsScreenPlatesAndStripWhereTheyBelong)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    // The content area is 820 x 516 at y = 52.
    EXPECT_EQ (editor->getScreen().getBounds(), juce::Rectangle<int> (0, 52, 732, 516));
    EXPECT_EQ (editor->getPlates().getBounds(), juce::Rectangle<int> (0, 52, 732, 516));
    EXPECT_EQ (editor->getStrip().getBounds(), juce::Rectangle<int> (738, 62, 76, 496));

    // The screen knows where the plates cover it, and a click beside the plates reaches it.
    auto& content = editor->getContent();
    EXPECT_EQ (content.getComponentAt (300, 152), &editor->getScreen());
    EXPECT_EQ (content.getComponentAt (300, 302), &editor->getScreen()) << "the advanced plate is closed";
    EXPECT_EQ (content.getComponentAt (116, 417), &editor->getPlates());
}

// A click never takes the keyboard: the host's shortcuts (Space for its transport) keep working.
// The range switch took it and kept it, answering Space and the arrows itself.
TEST_F (ViseEditorTest, NoControlTakesTheKeyboardOnAClick)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    int focusable = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (c.getWantsKeyboardFocus())
        {
            ++focusable;
            EXPECT_FALSE (c.getMouseClickGrabsKeyboardFocus()) << c.getTitle() << " / " << c.getName();
        }

        for (auto* child : c.getChildren())
            visit (*child);
    };

    visit (*editor);
    EXPECT_GT (focusable, 20);
}

// The threshold label stays readable beside the visible part of its line at every threshold, with
// the advanced plate open or closed (it lay under the advanced plate at the default threshold and
// under the main plate from about -32 to -57 dB).
TEST_F (ViseEditorTest, ThresholdLabelIsNeverUnderAPlate)
{
    auto editor = open();
    auto& screen = editor->getScreen();
    auto& plates = editor->getPlates();
    auto& threshold = param ("threshold");

    for (const auto advanced : { false, true })
    {
        plates.setAdvancedOpen (advanced);
        ASSERT_EQ (plates.plateRects.size(), advanced ? 2u : 1u);

        for (float db = -60.0f; db <= 0.0f; db += 1.0f)
        {
            threshold.setValueNotifyingHost (threshold.convertTo0to1 (db));
            const auto label = screen.thresholdLabel();
            const auto lineY = screen.geometry().thresholdY (screen.getThresholdDb());

            for (const auto& plate : plates.plateRects)
                EXPECT_FALSE (plate.toFloat().intersects (label.box)) << db << " dB, advanced " << advanced << ": " << label.box.toString();

            EXPECT_LT (std::abs (label.box.getCentreY() - lineY), 16.0f) << db << " dB: beside its line";
            EXPECT_TRUE (label.text.endsWith (" dB")) << label.text;
        }
    }

    threshold.setValueNotifyingHost (threshold.convertTo0to1 (-18.0f));
    plates.setAdvancedOpen (false);
    EXPECT_TRUE (screen.thresholdLabel().text.startsWith ("THRESHOLD")) << "the usual place and text where nothing covers it";
}

// Tab in a fresh window reaches the controls (it focused nothing), in the order header, screen,
// plates left to right, strip, footer; Shift-Tab enters at the end; a click ends the navigation.
TEST_F (ViseEditorTest, TabWalksTheControlsInReadingOrder)
{
    auto editor = open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    const juce::KeyPress tab (juce::KeyPress::tabKey), backTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress (' '))) << "the host's transport key goes on to the host";

    ASSERT_TRUE (peer->handleKeyPress (tab));
    auto* first = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (first, nullptr);
    juce::StringArray walked;

    for (auto* focused = first; focused != nullptr && walked.size() < 60;)
    {
        EXPECT_TRUE (focused->getTitle().isNotEmpty()) << "after " << walked.joinIntoString (" | ");
        walked.add (focused->getTitle());
        focused->moveKeyboardFocusToSibling (true);
        focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused == first)
            break;
    }

    const auto position = [&] (const char* title)
    { return walked.indexOf (title); };
    EXPECT_EQ (walked[0], editor->getHeader().getPreviousButton().getTitle()) << walked.joinIntoString (" | ");

    for (auto [before, after] : { std::pair { "Preset", "Gain reduction range" }, { "Gain reduction range", "Style" }, { "Style", "Thresh" }, { "Thresh", "Ratio" }, { "Ratio", "Knee" }, { "Release", "External sidechain" }, { "External sidechain", "Lookahead" }, { "Lookahead", "Advanced" }, { "Advanced", "Makeup" }, { "Makeup", "Auto makeup" }, { "Auto makeup", "Mix" }, { "Makeup", "Mix" }, { "Mix", "Match" }, { "Match", "Bypass" } })
    {
        EXPECT_GE (position (before), 0) << before << " in " << walked.joinIntoString (" | ");
        EXPECT_LT (position (before), position (after)) << before << " before " << after << " in " << walked.joinIntoString (" | ");
    }

    // A real click (through the window) ends it: the control gives the keyboard up, and its ring goes.
    editor->getHeader().getSaveButton().grabKeyboardFocus();
    ASSERT_TRUE (editor->getHeader().getSaveButton().hasKeyboardFocus (false));
    const juce::Point<float> onScreen { 300.0f, 150.0f };
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onScreen, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onScreen, {}, 0.0f, 0.0f, now + 50);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    ASSERT_TRUE (peer->handleKeyPress (backTab));
    ASSERT_NE (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent()->getTitle(), "Bypass") << "the footer's last chip";
}

TEST_F (ViseEditorTest, MakeupSwitchesAutoOffInItsOwnGestureAndOnlyWhenOn)
{
    auto editor = open();
    auto& autoMakeup = param ("autoMakeup");
    ASSERT_GE (autoMakeup.getValue(), 0.5f);

    processor.undoManager.beginNewTransaction();
    editor->getMakeupKnob().setNormalised (param ("makeup").convertTo0to1 (3.0f), false);
    EXPECT_LT (autoMakeup.getValue(), 0.5f);
    EXPECT_NEAR (param ("makeup").convertFrom0to1 (param ("makeup").getValue()), 3.0f, 1e-3f);

    // Off already: turning Makeup touches nothing else.
    autoMakeup.setValueNotifyingHost (0.0f);
    editor->getMakeupKnob().setNormalised (param ("makeup").convertTo0to1 (5.0f), false);
    EXPECT_LT (autoMakeup.getValue(), 0.5f);
    editor->getMixKnob().setNormalised (0.5f, false);
    EXPECT_LT (autoMakeup.getValue(), 0.5f);

    // The AUTO chip turns it back on; Mix never touches it.
    editor->getAutoMakeupChip().setIndex (0);
    EXPECT_GE (autoMakeup.getValue(), 0.5f);
    editor->getMixKnob().setNormalised (0.25f, false);
    EXPECT_GE (autoMakeup.getValue(), 0.5f);
}

TEST_F (ViseEditorTest, BlackFinishIsStoredAndRepaintsPlatesStripChipAndValueBoxes)
{
    auto editor = open();
    editor->setBounds (0, 0, 820, 600);
    juce::PopupMenu menu;
    ASSERT_TRUE (editor->getHeader().extendSettingsMenu != nullptr);
    editor->getHeader().extendSettingsMenu (menu);

    // The "Colour" submenu: Purple, Black.
    juce::PopupMenu::MenuItemIterator items (menu, true);
    const juce::PopupMenu::Item* blackItem = nullptr;
    while (items.next())
        if (items.getItem().text == "Black")
            blackItem = &items.getItem();
    ASSERT_NE (blackItem, nullptr);

    const auto paintParts = [&]
    {
        return std::make_pair (testing_support::paintToImage (editor->getPlates()), testing_support::paintToImage (editor->getStrip()));
    };
    const auto before = paintParts();
    auto& knob = editor->getPlates().getKnob ("Threshold");
    const auto boxEdge = knob.getValueBounds().getCentre().withX (knob.getValueBounds().getX() + 2);
    const auto knobBefore = testing_support::paintToImage (knob);
    auto& content = testing_support::RepaintRecorder::attach (editor->getContent());
    blackItem->action();
    EXPECT_EQ ((int) processor.apvts.state.getProperty ("basaltFinish"), 0);
    ASSERT_GT (content.count(), 0);
    EXPECT_EQ (content.areas.getLast(), editor->getContent().getLocalBounds()) << "the whole content repaints";
    editor->getContent().setCachedComponentImage (nullptr);

    const auto after = paintParts();
    // The knobs' value boxes take the finish too (they stayed violet).
    EXPECT_NE (knobBefore.getPixelAt (boxEdge.x, boxEdge.y), testing_support::paintToImage (knob).getPixelAt (boxEdge.x, boxEdge.y));
    // Inside the main plate, beside the knobs; the strip's plate at its left edge; the AUTO chip.
    EXPECT_NE (before.first.getPixelAt (150, 380), after.first.getPixelAt (150, 380));
    EXPECT_NE (before.second.getPixelAt (3, 300), after.second.getPixelAt (3, 300));
    const auto chip = editor->getAutoMakeupChip().getBoundsInParent().getCentre();
    EXPECT_NE (before.second.getPixelAt (chip.x - 14, chip.y), after.second.getPixelAt (chip.x - 14, chip.y));
}

TEST_F (ViseEditorTest, OpeningAndClosingFiftyTimesLeavesNothingBehind)
{
    for (int i = 0; i < 5; ++i)
        open().reset();

    const auto inUse = []
    { return mallinfo2().uordblks; };
    const auto start = inUse();
    for (int i = 0; i < 50; ++i)
        open().reset();

    // Caches warmed in the first rounds; what is left is allocator noise, not an editor's worth.
    EXPECT_LT ((long) inUse() - (long) start, 256L * 1024L);
}
} // namespace
