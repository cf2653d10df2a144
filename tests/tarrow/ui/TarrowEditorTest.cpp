/*
 * Drives real editors made by their processor through opening, resizing, chip clicks, footer help
 * and skin choice, with no audio running. In the resize tests a new size lands first, from
 * setSize, setBounds or setInterfaceSize, and settle() is then called by hand so that no test
 * waits for the settle timer. A settle repairs the 820 : 600 shape, fits the editor to a parent
 * that keeps its own size, and ends a live resize. The look-and-feel, the palette and the user
 * settings are shared beyond one editor, so what is left after closing matters too.
 */
#include "tarrow/ui/TarrowEditor.h"

#include "support/UiTestHelpers.h"
#include "tarrow/presets/TempHome.h"
#include "tarrow/presets/UserSettings.h"
#include "tarrow/ui/FrameClock.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/LiveResizeSnapshot.h"
#include "vise/ViseProcessor.h"
#include "vise/ui/ViseEditor.h"

#include <gtest/gtest.h>

using namespace tarrow;

namespace
{
struct EditorFixture : ::testing::Test
{
    // The caller owns the editor. Held in a local of the test body, it is destroyed before the
    // fixture's processor, which it refers to.
    std::unique_ptr<vise::ViseEditor> open()
    {
        return std::unique_ptr<vise::ViseEditor> (dynamic_cast<vise::ViseEditor*> (processor.createEditor()));
    }

    // Declared before the processor, so it is constructed first and destroyed last: the processor
    // lives wholly inside the temporary home.
    testing_presets::TempHome home;
    vise::ViseProcessor processor;
};
} // namespace

TEST_F (EditorFixture, OpensAtBaseSizeInTheForcedBasaltSkin)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 820);
    EXPECT_EQ (editor->getHeight(), 600);
    EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 820, 600));
    EXPECT_EQ (currentPalette().skin, Skin::basalt);
    EXPECT_EQ (editor->getHeader().getBounds(), juce::Rectangle<int> (0, 0, 820, 52));
    EXPECT_EQ (editor->getFooter().getBounds(), juce::Rectangle<int> (0, 568, 820, 32));
    EXPECT_EQ (editor->getBypassChip().getBounds().getWidth(), 96);
    EXPECT_TRUE (editor->isResizable());
    // The limits are the base size times 0.6 and 3: 820 * 0.6 = 492 wide at least, 600 * 3 = 1800
    // high at most.
    EXPECT_EQ (editor->getConstrainer().getMinimumWidth(), 492);
    EXPECT_EQ (editor->getConstrainer().getMaximumHeight(), 1800);
}

TEST_F (EditorFixture, EditorsShareOneLookAndFeelAndTheLastOneClearsTheDefault)
{
    // Repeated so that an editor opened after the count has fallen to 0 must build the shared
    // look-and-feel again, not find a leftover.
    for (int round = 0; round < 3; ++round)
    {
        auto first = open();
        auto second = open();
        EXPECT_EQ (TarrowEditor::getOpenEditorCount(), 2);
        EXPECT_EQ (&first->getLookAndFeel(), &second->getLookAndFeel());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getLookAndFeel());

        // The older editor goes first: the shared object must not belong to the editor that
        // created it, or the second would be left with a dangling look-and-feel.
        first.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getLookAndFeel());
        second.reset();
        EXPECT_EQ (TarrowEditor::getOpenEditorCount(), 0);
        EXPECT_EQ (TarrowEditor::getSharedLookAndFeel(), nullptr);
        // The cast gives null once JUCE's default is no longer a tarrow LookAndFeel, so nothing
        // still points at the deleted one.
        EXPECT_EQ (dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        // Nor does the skin stay: a knob made after an editor laid out in its skin (a value box
        // 1 px lower, so a test passed or failed by which ran before it).
        const auto before = Palette::preSkin();
        EXPECT_EQ (currentPalette().skin, before.skin);
        EXPECT_EQ (currentPalette().text, before.text);
        EXPECT_EQ (currentPalette().textDim, before.textDim);
        EXPECT_EQ (currentPalette().accent.c1, before.accent.c1);
    }
}

TEST_F (EditorFixture, AHostWidenedWindowSettlesToTheWidthsScale)
{
    auto editor = open();
    editor->setSize (1000, 600);
    // Until the settle, the content is fitted whole and centred: the height allows a scale of 600
    // / 600 = 1, and (1000 - 820) / 2 leaves 90 px on each side.
    const auto t = editor->getContent().getTransform();
    EXPECT_FLOAT_EQ (t.mat02, 90.0f);
    EXPECT_FLOAT_EQ (t.mat00, 1.0f);
    EXPECT_TRUE (editor->isSettleTimerRunning());

    // Only the width changed, so it decides: 1000 * 600 / 820 = 731.7, rounded to 732. The second
    // settle must find nothing left to repair, or the size would creep.
    editor->settle();
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 732);
    editor->settle();
    EXPECT_EQ (editor->getHeight(), 732);
    EXPECT_NEAR (processor.getUiScale(), 1000.0f / 820.0f, 1.0e-4f);

    // The taller change wins when the height changed more.
    editor->setSize (1000, 900);
    // From 1000 x 732 only the height moved, so now the width is derived: 820 * 900 / 600 = 1230.
    editor->settle();
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (820.0 * 900.0 / 600.0));
    EXPECT_EQ (editor->getHeight(), 900);
}

TEST_F (EditorFixture, SizesClampAndNearRatiosAreLeftAlone)
{
    auto editor = open();
    // A scale of 5 is cut to 3 (2460 x 1800) and one of 0.2 is raised to 0.6 (492 x 360), both
    // keeping the shape exactly.
    editor->setInterfaceSize (5.0f);
    EXPECT_EQ (editor->getBounds().getWidth(), 2460);
    EXPECT_EQ (editor->getHeight(), 1800);
    editor->setInterfaceSize (0.2f);
    EXPECT_EQ (editor->getWidth(), 492);
    EXPECT_EQ (editor->getHeight(), 360);

    // An out-of-range scale held by the processor takes another path, through opening an editor,
    // and has to meet the same limit.
    processor.setUiScale (5.0f);
    auto big = open();
    EXPECT_EQ (big->getWidth(), 2460);
    big.reset();

    editor->setInterfaceSize (1.0f);
    // Settles at 820 x 600 first, so the next change is a plain 2 px of width measured from a
    // clean shape.
    editor->settle();
    editor->setSize (822, 600); // 0.24 % off
    editor->settle();
    EXPECT_EQ (editor->getWidth(), 822);
    EXPECT_EQ (editor->getHeight(), 600);
}

TEST_F (EditorFixture, HostSizesAreClampedWithoutTheAspectWhileTheCornerKeepsIt)
{
    auto editor = open();
    auto& c = editor->getConstrainer();
    juce::Rectangle<int> bounds (0, 0, 3000, 500);
    // The last two flags say the bottom and right edges are being dragged. Only the width is
    // beyond its limit, so 3000 becomes 2460 and the height of 500 stays, although the shape is
    // then far from 820 : 600.
    c.checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 2460, 500));

    // Stands in for a real mouse drag on the corner, the case in which the constrainer also holds
    // the aspect.
    c.isCornerDrag = []
    { return true; };
    juce::Rectangle<int> corner (0, 0, 1000, 600);
    c.checkBounds (corner, editor->getBounds(), {}, false, false, true, true);
    // Whole pixels cannot hit the ratio exactly: 1000 x 732 gives 1.3661 against 1.3667, hence the
    // tolerance.
    EXPECT_NEAR ((double) corner.getWidth() / corner.getHeight(), 820.0 / 600.0, 0.01);
}

TEST_F (EditorFixture, ChipsDriveBypassDeltaAndMatch)
{
    auto editor = open();
    editor->getBypassChip().toggle();
    EXPECT_TRUE (processor.bypassParam->get());
    // Changes the parameter from the host's side; the chip must follow it and not just its own
    // clicks.
    processor.bypassParam->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (editor->getBypassChip().isOn());

    editor->getDeltaChip().toggle();
    EXPECT_TRUE (processor.deltaOn.load());
    editor->getDeltaChip().toggle();
    EXPECT_FALSE (processor.deltaOn.load());

    editor->getMatchChip().toggle();
    EXPECT_TRUE (processor.matchOn.load());
    EXPECT_EQ (editor->getMatchChip().getText(), "Match 0.0");
    editor->getMatchChip().toggle();
    EXPECT_FALSE (processor.matchOn.load());
    EXPECT_EQ (editor->getMatchChip().getText(), "Match");

    // Alt-click on Bypass: equal-loudness bypass turns Match on, and the chip follows.
    editor->getBypassChip().onAltClick();
    EXPECT_TRUE (processor.matchOn.load());
    EXPECT_TRUE (editor->getMatchChip().isOn());
    EXPECT_TRUE (processor.bypassParam->get());
    editor->getBypassChip().onAltClick();
    EXPECT_FALSE (processor.matchOn.load());
    EXPECT_FALSE (editor->getMatchChip().isOn());

    // A flag set elsewhere shows at the next refresh.
    processor.matchOn = true;
    // Writing the flag directly tells no one, so the chip learns of it only when it is refreshed.
    editor->refreshMatchChip();
    EXPECT_TRUE (editor->getMatchChip().isOn());
}

TEST (TarrowEditorText, MatchChipRoundsToHalfDecibels)
{
    // Halves round away from zero: 0.25 is half a step and gives +0.5, -0.25 gives 0.5 below zero,
    // while 0.2 falls to 0.0 and loses its sign. The literals are split because a hex escape takes
    // in every hex digit after it, so the 2 of "2.5" would join the escape.
    const std::pair<float, const char*> cases[] = { { 1.4f, "Match +1.5" }, { 1.2f, "Match +1.0" }, { 0.2f, "Match 0.0" }, { 0.25f, "Match +0.5" }, { -2.74f, "Match \xe2\x88\x92"
                                                                                                                                                              "2.5" },
                                                    { -0.25f, "Match \xe2\x88\x92"
                                                              "0.5" } };

    for (auto [gain, text] : cases)
        EXPECT_EQ (TarrowEditor::matchChipText (true, gain), juce::String (juce::CharPointer_UTF8 (text))) << gain;

    EXPECT_EQ (TarrowEditor::matchChipText (false, 3.0f), "Match");
}

TEST_F (EditorFixture, ChipsCarryTheirHelpAndTheFooterShowsIt)
{
    auto editor = open();
    auto& footer = editor->getFooter();
    // The event goes to the footer but names the chip as its component; the footer looks up the
    // help from that component, not from itself.
    footer.mouseMove (testing_support::mouseEventFor (editor->getDeltaChip(), { 4.0f, 4.0f }));
    EXPECT_EQ (footer.getHelpText(), "Delta: listen to what the effect adds or removes (wet minus dry)");
    EXPECT_TRUE (findHelp (&editor->getBypassChip()).startsWith ("Bypass: effect off, no clicks."));
    footer.mouseMove (testing_support::mouseEventFor (editor->getContent(), { 400.0f, 300.0f }));
    EXPECT_EQ (footer.getDisplayedText(), FooterBar::standingHint);
}

TEST_F (EditorFixture, ForcedSkinIgnoresTheStoredChoice)
{
    getUserSettings().setValue ("skin", "dark");
    auto editor = open();
    EXPECT_EQ (currentPalette().skin, Skin::basalt);

    editor->chooseSkin (Skin::studio);
    EXPECT_EQ (currentPalette().skin, Skin::basalt);
    EXPECT_EQ (getUserSettings().getValue ("skin"), "dark");
    // The choice is stored even though this editor keeps its forced skin.
    editor->chooseSkin (Skin::instrument);
    EXPECT_EQ (getUserSettings().getValue ("skin"), "instrument");
    // Leaves the key unset, so the choice does not carry over to whatever uses these settings
    // next.
    getUserSettings().removeValue ("skin");
}

TEST_F (EditorFixture, NothingRepaintsWhileIdle)
{
    auto editor = open();
    const auto before = editor->getMatchChip().getText();
    // Repeated refreshes with an unchanged state must neither alter the text nor start an
    // animation, as either would cause repaints.
    for (int i = 0; i < 10; ++i)
        editor->refreshMatchChip();
    EXPECT_EQ (editor->getMatchChip().getText(), before);
    EXPECT_FALSE (editor->getMatchChip().isAnimating());
    EXPECT_FALSE (editor->getDeltaChip().isAnimating());
}

namespace
{
struct ResizeCounter : juce::ComponentListener
{
    // Counts size changes only; a pure move leaves the count alone.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { resizes += wasResized ? 1 : 0; }
    int resizes = 0;
};
} // namespace

TEST_F (EditorFixture, ARefusedRepairAdoptsTheParentAndNeverLoops)
{
    // Plays the host's window. It is declared before the editor so that it outlives its child.
    juce::Component host;
    host.setSize (1000, 600);
    auto editor = open();
    host.addAndMakeVisible (*editor);
    editor->setBounds (0, 0, 1000, 600);

    editor->settle(); // asks for 1000 x 732
    EXPECT_EQ (editor->getHeight(), 732);

    // The parent stayed at 1000 x 600 all along. A settle that insisted on 732 again would fight
    // the host forever, so after one refusal the editor takes the parent's bounds, wrong shape or
    // not.
    editor->setBounds (0, 0, 1000, 600); // the host refuses and puts its own size back
    editor->settle();
    EXPECT_EQ (editor->getBounds(), host.getLocalBounds());

    ResizeCounter counter;
    editor->addComponentListener (&counter);
    editor->settle();
    editor->settle();
    EXPECT_EQ (counter.resizes, 0);
    editor->removeComponentListener (&counter);
}

TEST_F (EditorFixture, AHostThatKeepsALargerWindowIsFilledOncePerSize)
{
    juce::Component host; // keeps 820 x 600 whatever the editor asks for, as Qtractor does
    host.setSize (820, 600);
    auto editor = open();
    host.addAndMakeVisible (*editor);
    editor->settle();

    // 820 * 0.75 = 615: the editor shrinks at once, but the parent does not follow, and the settle
    // then grows it back to fill the window.
    editor->setInterfaceSize (0.75f);
    ASSERT_EQ (editor->getWidth(), 615);
    editor->settle();
    EXPECT_EQ (editor->getBounds(), host.getLocalBounds());

    // Filled once: later settles change nothing.
    ResizeCounter counter;
    editor->addComponentListener (&counter);
    editor->settle();
    EXPECT_EQ (counter.resizes, 0);
    editor->removeComponentListener (&counter);

    // A new parent size allows one more fill; the limit is per size, not per editor.
    host.setSize (1025, 750);
    editor->settle();
    EXPECT_EQ (editor->getBounds(), host.getLocalBounds());
}

TEST_F (EditorFixture, ParentChangesAreActedOnOncePerSizeBeyondTwoPixels)
{
    juce::Component host;
    host.setSize (820, 600);
    auto editor = open();
    host.addAndMakeVisible (*editor);
    editor->settle();

    ResizeCounter counter;
    editor->addComponentListener (&counter);

    // 2 px more each way is still within the tolerance, so the editor is not touched.
    host.setSize (822, 602);
    editor->syncToParent();
    EXPECT_EQ (counter.resizes, 0);

    // At 3 px the editor reacts by a nudge that leaves its size as it was, which is why the
    // listener sees two resizes. The second call meets a parent size already dealt with and does
    // nothing.
    host.setSize (823, 603);
    editor->syncToParent();
    EXPECT_EQ (counter.resizes, 2); // one pixel taller and back
    EXPECT_EQ (editor->getBounds().getHeight(), 600);
    editor->syncToParent();
    EXPECT_EQ (counter.resizes, 2);

    editor->removeComponentListener (&counter);
}

// The editor alone decides a live resize: once it is on screen, a resize shows a picture of the
// content as it was at its settled size, and nothing in the content moves or paints until the
// size settles.
TEST_F (EditorFixture, LiveResizeShowsTheSettledPictureAndHoldsTheClocksUntilTheSettle)
{
    auto editor = open();
    editor->setInterfaceSize (1.5f);
    EXPECT_FALSE (editor->isLiveResizing()) << "not on screen: nothing to picture";
    // Makes 1230 x 900 the settled size, the one the later picture must show.
    editor->settle();

    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& content = editor->getContent();
    juce::Component inside;
    content.addChildComponent (inside);
    // Declared after the component it is tied to, so it is destroyed first. That component sits
    // inside the content, which is what a live resize holds still.
    tarrow::FrameClock clock (inside, [] (float)
                              { return true; });

    editor->setInterfaceSize (1.75f);
    EXPECT_TRUE (editor->isLiveResizing());
    EXPECT_TRUE (editor->isSettleTimerRunning());
    const auto* snapshot = dynamic_cast<tarrow::LiveResizeSnapshot*> (content.getCachedComponentImage());
    ASSERT_NE (snapshot, nullptr) << "the drag shows a stretched picture of the content";
    const auto displayScale = (float) editor->getPeer()->getPlatformScaleFactor();
    // The picture keeps the size before the drag, in physical pixels: at a display scale of 1 it
    // is 1230 wide, not the 1435 that 1.75 would give.
    EXPECT_EQ (snapshot->getPicture().getWidth(), juce::roundToInt (820 * 1.5f * displayScale)) << "pictured at the settled size's pixels";
    EXPECT_TRUE (clock.isPaused());

    editor->setInterfaceSize (2.0f);
    EXPECT_EQ (content.getCachedComponentImage(), snapshot) << "one picture for the whole drag";
    // The content owns the picture and drops it here, so the snapshot pointer must not be used
    // after this call.
    editor->settle();
    EXPECT_FALSE (editor->isLiveResizing());
    EXPECT_EQ (content.getCachedComponentImage(), nullptr) << "the settled size is painted anew";
    EXPECT_FALSE (clock.isPaused());
    EXPECT_EQ (editor->getWidth(), 1640);
    EXPECT_NEAR (processor.getUiScale(), 2.0f, 1.0e-6f);
    content.removeChildComponent (&inside);
}
