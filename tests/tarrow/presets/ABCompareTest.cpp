/*
 * Checks the two-slot comparison of settings through a real processor: switching, copying, undo,
 * saving and restoring. The live parameters stand for the active slot, so a switch first stores
 * them in the slot being left and then applies the other one. The saved form therefore carries the
 * active index and at most one snapshot, that of the inactive slot. The last test runs saving and
 * restoring on a second thread against edits, switches and audio.
 */
#include "tarrow/presets/ABCompare.h"
#include "support/AudioThread.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using testing_presets::TempHome;

// Returns the value in the parameter's own unit, such as dB, because getValue gives only the
// normalised 0 to 1 position.
float real (vise::ViseProcessor& p, const char* id)
{
    auto* r = p.apvts.getParameter (id);
    return r->convertFrom0to1 (r->getValue());
}

// Takes a value in real units and wraps the change in a gesture, as a user's drag in the editor or
// host would be.
void setReal (vise::ViseProcessor& p, const char* id, float value)
{
    auto* r = p.apvts.getParameter (id);
    r->beginChangeGesture();
    r->setValueNotifyingHost (r->convertTo0to1 (value));
    r->endChangeGesture();
}

TEST (ABCompare, FirstSwitchChangesNothingAndSlotsKeepTheirSettings)
{
    // Declared before the processor, so it is destroyed after it and stays in place for the
    // processor's whole life.
    TempHome home;
    vise::ViseProcessor p;
    auto& ab = p.abCompare;
    setReal (p, "threshold", -30.0f); // settings X on A
    const auto x = p.captureSnapshot();

    // Slot B has never been filled, so it takes over the live settings and the switch cannot be
    // heard.
    ab.switchTo (1);
    EXPECT_EQ (ab.getActiveSlot(), 1);
    EXPECT_TRUE (p.captureSnapshot().isEquivalentTo (x));
    EXPECT_TRUE (ab.getSlot (0).isEquivalentTo (x));
    EXPECT_TRUE (ab.getSlot (1).isEquivalentTo (x));

    setReal (p, "threshold", -10.0f); // settings Y on B
    setReal (p, "bypass", 1.0f);
    ab.switchTo (0);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -30.0f);
    EXPECT_TRUE (p.bypassParam->get()); // never part of a slot

    ab.switchTo (1);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -10.0f);

    ab.switchTo (7); // clamped to B, already active
    EXPECT_EQ (ab.getActiveSlot(), 1);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -10.0f);
}

TEST (ABCompare, CopyPutsTheLiveSettingsIntoTheOtherSlot)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& ab = p.abCompare;
    setReal (p, "mix", 30.0f);
    ab.copyToOther();
    // A copy leaves the live settings alone, so it must not add an undo step named as a switch.
    // Other undo steps, such as the edit above, are allowed.
    EXPECT_FALSE (p.undoManager.canUndo() && p.undoManager.getUndoDescription() == "A/B switch");
    setReal (p, "mix", 80.0f);

    ab.switchTo (1);
    // The copy froze 30 into B before the live mix moved to 80; leaving A then stored the 80
    // there.
    EXPECT_FLOAT_EQ (real (p, "mix"), 30.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (ab.getSlot (0).getChildWithProperty ("id", "mix")["value"]), 80.0f);

    // Undo puts the parameters back but not the active slot.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (real (p, "mix"), 80.0f);
    EXPECT_EQ (ab.getActiveSlot(), 1);
}

TEST (ABCompare, SavedFormHoldsTheActiveIndexAndTheOtherSlot)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& ab = p.abCompare;

    // Before the first switch the other slot is empty, so the saved form has no child.
    auto state = ab.writeState();
    EXPECT_EQ (state.getType().toString(), "AB_COMPARE");
    EXPECT_EQ (static_cast<int> (state["active"]), 0);
    EXPECT_EQ (state.getNumChildren(), 0);

    setReal (p, "knee", 3.0f);
    ab.switchTo (1);
    setReal (p, "knee", 9.0f);
    state = ab.writeState();
    EXPECT_EQ (static_cast<int> (state["active"]), 1);
    ASSERT_EQ (state.getNumChildren(), 1);
    EXPECT_FLOAT_EQ (static_cast<float> (state.getChild (0).getChildWithProperty ("id", "knee")["value"]), 3.0f);

    struct Case
    {
        juce::var active;
        int expected;
    };

    // Indexes beyond the two slots are clamped, so 5 means B and -3 means A. A missing or
    // non-numeric index falls back to A, while the text "1" still counts as a number.
    const Case cases[] = { { 5, 1 }, { -3, 0 }, { 1, 1 }, { juce::var(), 0 }, { "nan", 0 }, { "1", 1 } };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("AB_COMPARE");
        if (! c.active.isVoid())
            tree.setProperty ("active", c.active, nullptr);
        tree.appendChild (p.captureSnapshot(), nullptr);
        ab.readState (tree);
        EXPECT_EQ (ab.getActiveSlot(), c.expected) << c.active.toString();
        // The single child always fills the slot that is not active. The active one stays empty,
        // because the live parameters hold its settings.
        EXPECT_TRUE (ab.getSlot (1 - c.expected).isValid());
        EXPECT_FALSE (ab.getSlot (c.expected).isValid());
    }

    // A tree of another type resets everything: A becomes active, and the slots left from the last
    // case are cleared.
    ab.readState (juce::ValueTree ("SOMETHING_ELSE"));
    EXPECT_EQ (ab.getActiveSlot(), 0);
    EXPECT_FALSE (ab.getSlot (0).isValid());
    EXPECT_FALSE (ab.getSlot (1).isValid());
}

TEST (ABCompare, RestoredOtherSlotIsAppliedOnTheNextSwitch)
{
    TempHome home;
    juce::MemoryBlock chunk;

    {
        // This processor is gone before the second one exists, so the settings can travel only
        // through the saved chunk.
        vise::ViseProcessor first;
        setReal (first, "ratio", 12.0f);
        first.abCompare.switchTo (1);
        setReal (first, "ratio", 2.0f);
        first.getStateInformation (chunk);
    }

    vise::ViseProcessor second;
    second.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (second.abCompare.getActiveSlot(), 1);
    EXPECT_FLOAT_EQ (real (second, "ratio"), 2.0f);
    second.abCompare.switchTo (0);
    // The value has passed through the saved snapshot and the normalised range, hence the small
    // tolerance.
    EXPECT_NEAR (real (second, "ratio"), 12.0f, 1.0e-3f);
    second.abCompare.switchTo (1);
    EXPECT_NEAR (real (second, "ratio"), 2.0f, 1.0e-3f);
}

// The host saves and restores the A/B state on its own thread while the user edits and switches
// on the message thread and audio runs: every saved form is whole.
TEST (ABCompareThreads, HostStateCallsWhileTheEditorSwitchesAndEdits)
{
    TempHome home;
    vise::ViseProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    testing_support::AudioThread audio (p, 256);
    auto& ab = p.abCompare;
    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, malformed { 0 };
    std::mutex savesLock;
    std::condition_variable savesMade;

    const auto saveAndRestore = [&]
    {
        while (! done)
        {
            const auto saved = ab.writeState();
            const auto active = static_cast<int> (saved.getProperty ("active", -1));
            const auto other = saved.getChild (0);
            // A torn state would show as a wrong type or index, a second child or an incomplete
            // snapshot. A full snapshot has 16 entries: the layout's 17 parameters without bypass.
            const auto whole = saved.hasType ("AB_COMPARE") && (active == 0 || active == 1) && saved.getNumChildren() <= 1
                               && (! other.isValid() || (other.hasType ("SNAPSHOT") && other.getNumChildren() == 16));
            malformed += whole ? 0 : 1;
            int made;
            {
                // Counting under the lock keeps the waiting thread from missing a wake-up between
                // testing its condition and going to sleep.
                const std::lock_guard<std::mutex> lock (savesLock);
                made = ++saves;
            }
            savesMade.notify_all();
            // Restoring only every eighth save leaves the editing thread time to build up states
            // of its own in between.
            if (made % 8 == 0)
                ab.readState (saved);
        }
    };
    std::thread host (saveAndRestore);

    for (int k = 0; k < 100; ++k)
    {
        // The threshold runs from 0 down to -39 dB and the slot alternates, so the saves meet
        // changing contents.
        setReal (p, "threshold", -static_cast<float> (k % 40));
        ab.switchTo (k % 2);
        if (k % 3 == 0)
            ab.copyToOther();
        // Waiting for a block ties the loop to the audio thread; otherwise all 100 rounds could
        // finish before any audio ran.
        audio.waitForBlocks (1);
    }

    // On a busy machine the host thread may not have run yet: let it save a few times.
    {
        std::unique_lock<std::mutex> lock (savesLock);
        // Sixteen saves include two restores. Running into the five-second limit is no failure in
        // itself, as the check below needs just one save.
        savesMade.wait_for (lock, std::chrono::seconds (5), [&]
                            { return saves.load() >= 16; });
    }

    // The host loop ends only on this flag, so it must be set before the join.
    done = true;
    host.join();
    EXPECT_TRUE (audio.stop());
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (malformed.load(), 0);
}
} // namespace
