/*
 * Checks how a processor's settings survive saving, loading, snapshots, A/B slots and undo, first
 * with the compressor and then with a test product whose rules mark the trees they handle. Most
 * loading tests make a chunk, by saving a processor or by wrapping hand-written XML, pass it to
 * setStateInformation and read the parameters back in real units. Starting values are chosen to
 * differ from the defaults, so a reset, a partial load and an ignored chunk can be told apart.
 * Where a TempHome is used, it is created before the processor and so outlives it.
 */
#include "support/ParameterAccess.h"
#include "support/TestProduct.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
using testing_presets::TempHome;
using testing_support::param;
using testing_support::real;
using testing_support::setReal;

// Notes the version that each migration starts from, then runs the real one, so a test sees
// whether loading migrated and from where without changing the outcome.
class MigratingProcessor : public vise::ViseProcessor
{
public:
    juce::Array<int> migrations;

protected:
    void migrateState (juce::ValueTree& state, int fromVersion) override
    {
        migrations.add (fromVersion);
        ViseProcessor::migrateState (state, fromVersion);
    }
};

juce::MemoryBlock chunkOf (tarrow::TarrowProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    // Gives null when the chunk lacks the header that copyXmlToBinary writes or when its text does
    // not parse.
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

// Wraps hand-written XML in the same binary form that a saved chunk has. Text that does not parse
// fails the test and gives an empty chunk.
juce::MemoryBlock chunkFromText (const juce::String& xmlText)
{
    juce::MemoryBlock chunk;
    auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return chunk;
}

void load (tarrow::TarrowProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

// ASSERT leaves just this function, so after a failure the calling test records it and goes on.
// Values are normalised here, hence the range 0 to 1 for each parameter.
void expectAllParametersSane (tarrow::TarrowProcessor& p, const juce::String& context)
{
    for (auto* prm : p.getParameters())
    {
        const auto v = prm->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << context << ": " << prm->getName (64) << " = " << v;
    }

    ASSERT_TRUE (std::isfinite (p.getUiScale())) << context;
}

//==============================================================================
TEST (TarrowProcessorState, ChunkRestoresEverythingInANewInstance)
{
    TempHome home;
    juce::MemoryBlock chunk;
    juce::ValueTree slotA;

    {
        // Gone before the second instance loads, so what that one knows can only come from the
        // chunk.
        vise::ViseProcessor first;
        setReal (first, "threshold", -30.0f);
        setReal (first, "ratio", 8.0f);
        first.abCompare.switchTo (1); // A keeps -30 dB / 8:1
        // Kept outside this scope to be compared with the slot that the second instance restores.
        slotA = first.abCompare.getSlot (0);
        // Edits made after the switch belong to B, so A keeps -30 dB and a color of 0, as the end
        // of the test checks.
        setReal (first, "threshold", -12.0f);
        setReal (first, "color", 40.0f);
        first.apvts.state.setProperty ("presetName", "Kick Punch", nullptr);
        first.setUiScale (1.5f);
        first.apvts.state.setProperty ("grRange", 12.0, nullptr);
        first.apvts.state.setProperty ("basaltFinish", false, nullptr);
        first.apvts.state.setProperty ("scPlateOpen", true, nullptr);
        // Set to show that delta is not part of the state: the loaded instance must have it off.
        first.deltaOn = true;
        chunk = chunkOf (first);
    }

    auto xml = xmlOf (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TARROW_STATE");
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("savedBy"), "1.0.12");
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "AB_COMPARE"); // after the parameters

    MigratingProcessor second;
    load (second, chunk);

    EXPECT_FLOAT_EQ (real (second, "threshold"), -12.0f);
    EXPECT_FLOAT_EQ (real (second, "color"), 40.0f);
    EXPECT_FLOAT_EQ (real (second, "ratio"), 8.0f);
    EXPECT_EQ (second.presetManager.getCurrentPresetName(), "Kick Punch");
    EXPECT_FLOAT_EQ (second.getUiScale(), 1.5f);
    EXPECT_EQ (static_cast<double> (second.apvts.state["grRange"]), 12.0);
    EXPECT_FALSE (static_cast<bool> (second.apvts.state["basaltFinish"]));
    EXPECT_TRUE (static_cast<bool> (second.apvts.state["scPlateOpen"]));
    EXPECT_FALSE (second.deltaOn.load());
    // The chunk carries version 1, the current one, so no migration may run.
    EXPECT_TRUE (second.migrations.isEmpty());
    EXPECT_EQ (second.abCompare.getActiveSlot(), 1);
    // The version and the A/B child belong to the chunk alone; loading has to take them out of the
    // live tree.
    EXPECT_FALSE (second.apvts.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (second.apvts.state.getChildWithName ("AB_COMPARE").isValid());

    second.abCompare.switchTo (0);
    EXPECT_FLOAT_EQ (real (second, "threshold"), -30.0f);
    EXPECT_FLOAT_EQ (real (second, "color"), 0.0f);
    EXPECT_TRUE (second.abCompare.getSlot (0).isEquivalentTo (slotA));
}

TEST (TarrowProcessorState, AutoReleaseIsWrittenFromTheReleasePosition)
{
    TempHome home;
    vise::ViseProcessor p;

    // Reads the value from the saved chunk, not from the live parameter. A missing entry gives -1,
    // which matches neither expected result.
    auto autoReleaseInChunk = [&p]
    {
        auto xml = xmlOf (chunkOf (p));
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == "autoRelease")
                return child->getDoubleAttribute ("value", -1.0);
        return -1.0;
    };

    // Release at 5 stands for automatic release: the chunk says on although the live autoRelease
    // parameter, checked next, is off.
    setReal (p, "release", 5.0f);
    EXPECT_LT (param (p, "autoRelease").getValue(), 0.5f);
    EXPECT_EQ (autoReleaseInChunk(), 1.0);

    setReal (p, "release", 120.0f);
    // The reverse case: the parameter says on, but a release of 120 decides and 0 is saved.
    setReal (p, "autoRelease", 1.0f);
    EXPECT_EQ (autoReleaseInChunk(), 0.0);
}

TEST (TarrowProcessorState, LoadingAppliesVersionsDefaultsAndTheAutoReleaseRule)
{
    TempHome home;
    MigratingProcessor p;
    // Color and the active slot are moved off their defaults, so the load has something to put
    // back.
    setReal (p, "color", 50.0f);
    p.abCompare.switchTo (1);

    // No stateVersion, no color, no A/B: auto release on with release at 120 ms.
    load (p, chunkFromText ("<TARROW_STATE presetName=\"Old\">"
                            "<PARAM id=\"release\" value=\"120\"/><PARAM id=\"autoRelease\" value=\"1\"/>"
                            "<PARAM id=\"threshold\" value=\"-24\"/><PARAM id=\"nosuch\" value=\"3\"/></TARROW_STATE>"));

    // A missing stateVersion counts as version 0.
    EXPECT_EQ (p.migrations, juce::Array<int> { 0 });
    // Automatic release wins over the stored 120 and moves release to 5, the position that stands
    // for it.
    EXPECT_FLOAT_EQ (real (p, "release"), 5.0f);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -24.0f);
    // A parameter absent from the chunk returns to its default; it does not keep the 50 set
    // before.
    EXPECT_FLOAT_EQ (real (p, "color"), 0.0f);
    EXPECT_EQ (p.abCompare.getActiveSlot(), 0);
    // Without A/B data the slots are emptied, or a later switch would bring back settings from
    // before the load.
    EXPECT_FALSE (p.abCompare.getSlot (0).isValid());
    EXPECT_FALSE (p.abCompare.getSlot (1).isValid());
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Old");
    // Loading a state is not an edit, so there is nothing to undo afterwards.
    EXPECT_FALSE (p.undoManager.canUndo());

    p.migrations.clear();
    load (p, chunkFromText ("<TARROW_STATE stateVersion=\"1\"/>"));
    EXPECT_TRUE (p.migrations.isEmpty());
}

TEST (TarrowProcessorState, ForeignOrBrokenChunksChangeNothing)
{
    TempHome home;
    vise::ViseProcessor p;
    // Differs from the default of -18, so the checks below catch a reset to defaults as well as a
    // load of the foreign -5.
    setReal (p, "threshold", -33.0f);
    const auto before = chunkOf (p);

    // In order: a foreign root tag, bytes without the header, a chunk cut just after its header,
    // and an empty one.
    const juce::MemoryBlock cases[] = {
        chunkFromText ("<OTHER_STATE><PARAM id=\"threshold\" value=\"-5\"/></OTHER_STATE>"),
        juce::MemoryBlock ("garbage that is not a chunk", 27),
        juce::MemoryBlock (before.getData(), 9), // the header and one byte of text
        {},
    };

    for (const auto& chunk : cases)
    {
        load (p, chunk);
        EXPECT_FLOAT_EQ (real (p, "threshold"), -33.0f);
    }

    // A null pointer with a size of 100: the size alone must not lead to a read.
    p.setStateInformation (nullptr, 100);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -33.0f);
}

TEST (TarrowProcessorState, NonFiniteOrNonNumericValuesFallBackToDefaults)
{
    TempHome home;
    // An exponent of ten digits overflowed JUCE's own number reader (undefined behaviour).
    const char* badValues[] = { "nan", "NaN", "inf", "-inf", "1e999", "1e9999999999", "abc", "", "12abc", "0x10", "--3", "." };

    // Some entries, such as 12abc and 0x10, begin with digits that a lenient reader would accept;
    // here the whole text has to be a number.
    for (const auto* bad : badValues)
    {
        vise::ViseProcessor p;
        // Neither value is the default, so a parameter that the load left untouched would show up
        // as -40 or 10.
        setReal (p, "threshold", -40.0f);
        setReal (p, "ratio", 10.0f);

        // Ratio is given twice, first good and then bad, and knee lies far above its range;
        // threshold and the two root properties get the bad text alone.
        load (p, chunkFromText (juce::String ("<TARROW_STATE uiScale=\"") + bad + "\" grRange=\"" + bad + "\">" + "<PARAM id=\"threshold\" value=\"" + bad + "\"/>" + "<PARAM id=\"ratio\" value=\"2\"/><PARAM id=\"ratio\" value=\"" + bad + "\"/>" + "<PARAM id=\"knee\" value=\"1e6\"/></TARROW_STATE>"));

        EXPECT_FLOAT_EQ (real (p, "threshold"), -18.0f) << bad;
        EXPECT_FLOAT_EQ (real (p, "ratio"), 2.0f) << bad; // the first entry counts
        EXPECT_FLOAT_EQ (real (p, "knee"), 24.0f) << bad; // clamped into range
        EXPECT_EQ (p.getUiScale(), 1.0f) << bad;
        // An unreadable number is removed from the tree instead of being kept as text for a later
        // reader to trip over.
        EXPECT_FALSE (p.apvts.state.hasProperty ("grRange")) << bad;
        expectAllParametersSane (p, bad);
    }
}

TEST (TarrowProcessorState, HistoryRangeAndScaleOutsideTheirRangesAreDropped)
{
    TempHome home;

    struct Case
    {
        const char* grRange;
        bool kept;
    };

    // The compressor's history range spans the range switch's choices, 6 to 48 dB.
    const Case cases[] = { { "6", true }, { "24", true }, { "48", true }, { "5.9", false }, { "100", false }, { "-12", false } };

    for (const auto& c : cases)
    {
        vise::ViseProcessor p;
        // The scale is -1 in each case while the history range varies: 6 and 48 are the ends and
        // stay, 5.9 lies just below and goes.
        load (p, chunkFromText (juce::String ("<TARROW_STATE uiScale=\"-1\" grRange=\"") + c.grRange + "\"/>"));
        EXPECT_EQ (p.apvts.state.hasProperty ("grRange"), c.kept) << c.grRange;
        EXPECT_FALSE (p.apvts.state.hasProperty ("uiScale")) << "a scale of zero or less";
        EXPECT_EQ (p.getUiScale(), 1.0f);
    }
}

TEST (TarrowProcessorState, SurvivesThousandsOfMutatedChunks)
{
    TempHome home;
    vise::ViseProcessor source;
    // Changed parameters, a filled A slot and a scale put non-default content into each part of
    // the chunk that the edits may hit.
    setReal (source, "threshold", -27.0f);
    setReal (source, "release", 5.0f);
    source.abCompare.switchTo (1);
    setReal (source, "mix", 60.0f);
    source.setUiScale (1.25f);
    const auto valid = chunkOf (source);
    const auto validText = xmlOf (valid)->toString();

    // One target takes all 4000 chunks in turn, so damage left behind by one load can still show
    // in a later pass. It is prepared because some passes also process audio.
    vise::ViseProcessor target;
    target.setRateAndBufferSizeDetails (48000.0, 256);
    target.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (4, 256);
    juce::MidiBuffer midi;
    // The fixed seed repeats the same mutations on each run, so the number in a failure message is
    // enough to find the chunk again.
    juce::Random random (20261215);

    const char* tokens[] = { "nan", "inf", "-inf", "1e309", "-1e309", "abc", "", "1e-320", "1e-9999999999", "99999999", "-0", "\"", "<" };

    for (int i = 0; i < 4000; ++i)
    {
        juce::MemoryBlock chunk;

        if (i % 2 == 0)
        {
            // Raw bytes: flips, truncation and random insertions, header included.
            chunk = valid;
            const auto edits = 1 + random.nextInt (8);

            for (int e = 0; e < edits; ++e)
            {
                const auto size = static_cast<int> (chunk.getSize());
                // Truncation may have emptied the chunk; jmax keeps the limit for nextInt at 1 or
                // more.
                const auto pos = static_cast<size_t> (random.nextInt (juce::jmax (1, size)));

                // An empty chunk has no byte to flip or cut, so it goes straight to the insertion
                // in the default case.
                switch (size == 0 ? 2 : random.nextInt (3))
                {
                    case 0:
                        chunk[pos] = static_cast<char> (random.nextInt (256));
                        break;
                    case 1:
                        // pos is below the size here, so this shortens the chunk, down to nothing
                        // when pos is 0.
                        chunk.setSize (pos, false);
                        break;
                    default:
                    {
                        const char b = static_cast<char> (random.nextInt (256));
                        chunk.insert (&b, 1, pos);
                    }
                    break;
                }
            }
        }
        else
        {
            // Well-formed XML with hostile numbers in random attributes.
            auto text = validText;
            const auto edits = 1 + random.nextInt (6);

            for (int e = 0; e < edits; ++e)
            {
                // Looks from a random place for the next attribute value. If none follows, this
                // edit is skipped.
                const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "=\"");
                if (at < 0)
                    continue;
                // at + 2 is the first character of the value. The closing quote is kept, so a
                // value of -27 can become nan with the markup around it intact.
                const auto end = text.indexOf (at + 2, "\"");
                text = text.substring (0, at + 2) + tokens[random.nextInt (static_cast<int> (std::size (tokens)))]
                       + text.substring (end);
            }

            // Stands in when the edited text no longer parses, as a lone quote or < token can
            // cause: a readable chunk with a foreign root tag.
            juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("X"), chunk);
            if (auto xml = juce::parseXML (text))
                juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        }

        load (target, chunk);
        expectAllParametersSane (target, "mutation " + juce::String (i));

        // A loaded inactive slot reaches the parameters when it is switched to, so one pass in a
        // hundred switches and checks again, then runs noise through the audio path.
        if (i % 100 == 0)
        {
            target.abCompare.switchTo (1 - target.abCompare.getActiveSlot());
            expectAllParametersSane (target, "switch after mutation " + juce::String (i));

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int s = 0; s < audio.getNumSamples(); ++s)
                    audio.setSample (ch, s, random.nextFloat() * 2.0f - 1.0f);

            target.processBlock (audio, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < audio.getNumSamples(); ++s)
                    ASSERT_TRUE (std::isfinite (audio.getSample (ch, s))) << "mutation " << i;
        }
    }
}

//==============================================================================
// A chunk cut off inside a character, its length field still the whole text's (a fuzzer's find:
// JUCE's reader decoded the byte after the chunk and its parser stepped past the text; the
// sanitizer run catches the read). Such a chunk is not whole: nothing changes.
TEST (TarrowProcessorState, ChunksCutInsideACharacterAreReadWithinTheChunk)
{
    vise::ViseProcessor p;
    setReal (p, "threshold", -27.0f);
    auto good = chunkOf (p);
    // Skips the 8 bytes before the XML text: a 4-byte marker and a 4-byte length.
    const auto text = juce::String::createStringFromData (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 8);
    // The cut falls 14 characters into the ratio entry, inside the quoted name just after "rat",
    // so the text ends in the middle of an attribute.
    const auto cut = 8 + text.indexOf ("<PARAM id=\"ratio\"") + 14;

    // Each ending starts a multi-byte UTF-8 character without completing it, so a decoder that
    // trusts the first byte would read on past the chunk.
    for (const auto ending : { "\xc4", "\xf0\x9f", "\xe6" })
    {
        juce::MemoryBlock damaged (good.getData(), static_cast<size_t> (cut));
        damaged.append (ending, std::strlen (ending));

        // A fresh processor is at the default of -18, while the saved value is -27, so the check
        // shows that nothing was taken over.
        vise::ViseProcessor q;
        q.setStateInformation (damaged.getData(), (int) damaged.getSize());
        EXPECT_FLOAT_EQ (real (q, "threshold"), -18.0f);
    }
}

// Entities that expand into themselves (another find): refused before JUCE's parser sees them.
TEST (TarrowProcessorState, ChunksWithADocumentTypeAreRefused)
{
    vise::ViseProcessor p;
    const juce::String text = "<?xml version=\"1.0\"?><!DOCTYPE TARROW_STATE [<!ENTITY a \"<PARAM>&a;</PARAM>\">]>"
                              "<TARROW_STATE><PARAM id=\"threshold\" value=\"-40\"/>&a;</TARROW_STATE>";
    // Assembled by hand as marker, length and text, because chunkFromText would give the entities
    // to JUCE's parser in the test itself.
    juce::MemoryBlock chunk;
    chunk.append ("\x56\x43\x32\x21", 4);
    // The length is stored in little-endian order and counts UTF-8 bytes, not characters.
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.getNumBytesAsUTF8()));
    chunk.append (&length, 4);
    chunk.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ (real (p, "threshold"), -18.0f);
}

TEST (TarrowProcessorState, SnapshotsLeaveBypassAloneAndSkipUnchangedParameters)
{
    TempHome home;
    vise::ViseProcessor p;
    setReal (p, "bypass", 1.0f);

    auto snap = p.captureSnapshot();
    EXPECT_EQ (snap.getType().toString(), "SNAPSHOT");
    // One entry for each parameter except bypass.
    EXPECT_EQ (snap.getNumChildren(), 16);
    EXPECT_FALSE (snap.getChildWithProperty ("id", "bypass").isValid());

    // Counts what a host would hear when a snapshot is applied: value changes and the gestures
    // around them.
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        int changes = 0, gestures = 0;
    } counter;

    p.addListener (&counter);

    // Each entry tests another rule: bypass must be left alone, threshold already has its value,
    // ratio changes, missing names no parameter, and the mix is not a number.
    juce::ValueTree tree ("SNAPSHOT");
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "bypass" }, { "value", 0.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "threshold" }, { "value", -18.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "ratio" }, { "value", 6.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "missing" }, { "value", 1.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" }, { "value", "nan" } }), nullptr);
    p.applySnapshot (tree);

    EXPECT_EQ (counter.gestures, 1); // ratio only: threshold is already there
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FLOAT_EQ (real (p, "ratio"), 6.0f);
    EXPECT_FLOAT_EQ (real (p, "mix"), 100.0f);
    EXPECT_TRUE (p.bypassParam->get());
    // The counter is destroyed before the processor, so it has to leave the listener list first.
    p.removeListener (&counter);

    // The automatic-release rule both ways.
    setReal (p, "release", 5.0f);
    EXPECT_EQ (static_cast<double> (p.captureSnapshot().getChildWithProperty ("id", "autoRelease")["value"]), 1.0);

    // Applying works the other way round from capturing: automatic release on overrides the 300 in
    // the same snapshot and puts release at 5.
    juce::ValueTree autoOn ("SNAPSHOT");
    autoOn.appendChild (juce::ValueTree ("PARAM", { { "id", "release" }, { "value", 300.0 } }), nullptr);
    autoOn.appendChild (juce::ValueTree ("PARAM", { { "id", "autoRelease" }, { "value", 1.0 } }), nullptr);
    p.applySnapshot (autoOn);
    EXPECT_FLOAT_EQ (real (p, "release"), 5.0f);
}

TEST (TarrowProcessorState, UiScaleDefaultsToOneAndIsNotUndoable)
{
    TempHome home;
    vise::ViseProcessor p;
    EXPECT_EQ (p.getUiScale(), 1.0f);
    p.setUiScale (2.0f);
    EXPECT_EQ (p.getUiScale(), 2.0f);
    // A NaN is ignored, so the scale of 2 stays in force.
    p.setUiScale (std::nanf (""));
    EXPECT_EQ (p.getUiScale(), 2.0f);
    EXPECT_FALSE (p.undoManager.canUndo());
}

//==============================================================================
TEST (TarrowProcessorState, AKnobDragIsOneUndoStepBackToWhereItStarted)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& threshold = param (p, "threshold");

    // Three values inside one gesture make one step from -18 to -31; undo does not stop at -20 or
    // -25.
    threshold.beginChangeGesture();
    for (auto v : { -20.0f, -25.0f, -31.0f })
        threshold.setValueNotifyingHost (threshold.convertTo0to1 (v));
    threshold.endChangeGesture();

    // A second knob grabbed while the first is held joins the same step.
    auto& ratio = param (p, "ratio");
    auto& knee = param (p, "knee");
    ratio.beginChangeGesture();
    ratio.setValueNotifyingHost (ratio.convertTo0to1 (9.0f));
    knee.beginChangeGesture();
    knee.setValueNotifyingHost (knee.convertTo0to1 (0.0f));
    // Ratio is released while knee is still held, so the gestures overlap and the shared step has
    // to last until knee is let go as well.
    ratio.endChangeGesture();
    knee.endChangeGesture();
    p.apvts.copyState(); // the tree's own synchronisation finds nothing left to record

    // Takes back both knobs of the second step and leaves the first step, threshold at -31, in
    // place.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (real (p, "ratio"), 4.0f);
    EXPECT_FLOAT_EQ (real (p, "knee"), 6.0f);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -31.0f);

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (real (p, "threshold"), -18.0f, 1.0e-4f);
    // Two steps were recorded and two were undone; an entry left here would mean that some change
    // was recorded twice.
    EXPECT_FALSE (p.undoManager.canUndo());

    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_NEAR (real (p, "threshold"), -31.0f, 1.0e-4f);
}

TEST (TarrowProcessorState, NamedOperationsAreOneUndoStepEach)
{
    TempHome home;
    vise::ViseProcessor p;
    setReal (p, "knee", 20.0f);
    setReal (p, "color", 30.0f);
    p.abCompare.switchTo (1); // both slots hold settings from here on
    p.abCompare.switchTo (0);
    p.undoManager.clearUndoHistory();

    struct Case
    {
        const char* name;
        std::function<void()> run;
    };

    const auto kickPunch = 4;
    const Case cases[] = {
        { "Load preset", [&]
          { p.presetManager.loadPreset (kickPunch); } },
        { "Load init", [&]
          { p.presetManager.loadInit(); } },
        { "Load default", [&]
          { p.presetManager.loadDefault(); } },
        { "A/B switch", [&]
          { p.abCompare.switchTo (1 - p.abCompare.getActiveSlot()); } },
    };

    for (const auto& c : cases)
    {
        // Gives each case the same starting point, with values that the operation is likely to
        // replace.
        setReal (p, "knee", 20.0f);
        setReal (p, "color", 30.0f);
        setReal (p, "threshold", -50.0f);
        const auto before = p.captureSnapshot();
        // Cleared after the edits above, so that the history holds the operation's own step and
        // nothing else.
        p.undoManager.clearUndoHistory();

        c.run();
        // Brings the tree up to date with the parameters. A change that the operation did not
        // record itself would appear here as an additional step and fail the checks below.
        p.apvts.copyState();
        EXPECT_EQ (p.undoManager.getUndoDescription(), c.name);

        ASSERT_TRUE (p.undoManager.undo()) << c.name;
        EXPECT_FALSE (p.undoManager.canUndo()) << c.name;
        // Comparing whole snapshots also covers the parameters that this test did not set, bypass
        // excepted.
        EXPECT_TRUE (p.captureSnapshot().isEquivalentTo (before)) << c.name;
    }

    // Clicking the active slot does nothing, not even an undo step.
    p.undoManager.clearUndoHistory();
    p.abCompare.switchTo (p.abCompare.getActiveSlot());
    EXPECT_FALSE (p.undoManager.canUndo());
}

// A host that saves on its own thread while the user turns knobs (each turn an undo step written
// into the state tree), loads presets and resizes the editor: every chunk is whole, and the
// ThreadSanitizer stage sees no race on the tree.
TEST (StateThreads, HostSavesWhileTheUserEdits)
{
    TempHome home;
    vise::ViseProcessor p;
    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, torn { 0 };
    // Set before the host thread starts, so even the first chunk must have the uiScale attribute
    // that the check asks for.
    p.setUiScale (1.5f);

    std::thread host ([&]
                      {
        while (! done)
        {
            const auto xml = xmlOf (chunkOf (p));
            // 18 children are the 16 parameters of a snapshot, bypass, and AB_COMPARE. Fewer would
            // mean that the save caught the tree half written.
            const auto whole = xml != nullptr && xml->hasTagName ("TARROW_STATE") && xml->getNumChildElements() == 18
                               && xml->getChildByName ("AB_COMPARE") != nullptr && xml->hasAttribute ("uiScale");
            // Counted here and checked after the join, so the host thread keeps saving when one
            // chunk is bad.
            torn += whole ? 0 : 1;
            ++saves;
        } });

    auto& threshold = param (p, "threshold");

    // At least 200 edits, then more until 16 saves are in, so that a slowly starting host thread
    // still overlaps with the edits. The cap of 100000 ends the loop if saves do not come.
    for (int k = 0; k < 200 || (saves.load() < 16 && k < 100000); ++k)
    {
        threshold.beginChangeGesture();
        // Runs from 0 to 0.98 in steps of 0.02, so successive turns set different values and leave
        // something to record.
        threshold.setValueNotifyingHost (static_cast<float> (k % 50) / 50.0f);
        threshold.endChangeGesture();
        p.setUiScale (1.0f + static_cast<float> (k % 4) * 0.25f);

        // k % 17 varies the preset: passes 0, 20 and 40 load 0, 3 and 6.
        if (k % 20 == 0)
            p.presetManager.loadPreset (k % 17);

        if (k % 30 == 0)
            p.undoManager.undo();
    }

    // The host thread finishes the save in hand and then leaves its loop; after the join both
    // counts are final.
    done = true;
    host.join();
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (torn.load(), 0);
}
//==============================================================================
// A product's rules, marking every tree they see, so a test can tell which rule the framework
// applied where.
struct MarkingRules : tarrow::ProductRules
{
    // No test below sets gain to either value itself, so the number found in a tree tells which
    // rule marked it.
    static constexpr double savedGain = 0.25, loadedGain = 0.75;

    void normaliseForSaving (juce::ValueTree& tree, juce::AudioProcessor&) const override { setGain (tree, savedGain); }
    void normaliseLoaded (juce::ValueTree& tree, juce::AudioProcessor&) const override { setGain (tree, loadedGain); }
    void adjustAfterApplying (juce::AudioProcessor&) const override { ++adjustments; }
    std::vector<tarrow::NumericStateProperty> numericStateProperties() const override { return { { "level", 0.0, 10.0 } }; }

    static void setGain (juce::ValueTree& tree, double value)
    {
        // A ValueTree is a handle to shared data, so setting the property on the copied child
        // changes the tree that was passed in.
        for (auto child : tree)
            if (child["id"] == "gain")
                child.setProperty ("value", value, nullptr);
    }

    // Mutable because the hook that counts is const.
    mutable int adjustments = 0;
};

// Keeps its own hold on the rules given to the product, so a test can read their counter. The
// rules are declared first because members are initialised in that order and the product takes
// them.
struct RuledProduct
{
    std::shared_ptr<MarkingRules> rules = std::make_shared<MarkingRules>();
    testing_support::TestProduct product { { true, false }, 0, 1.0f, rules };
};

// A missing entry reads as 0, which is neither of the marker values.
double gainIn (const juce::ValueTree& tree) { return tree.getChildWithProperty ("id", "gain")["value"]; }
juce::ValueTree savedTree (tarrow::TarrowProcessor& p) { return juce::ValueTree::fromXml (*xmlOf (chunkOf (p))); }
// Goes through XML text, so numbers are turned into text on the way, as in a chunk from a host.
void loadTree (tarrow::TarrowProcessor& p, const juce::ValueTree& tree) { load (p, chunkFromText (tree.toXmlString())); }
float gainOf (tarrow::TarrowProcessor& p) { return p.apvts.getRawParameterValue ("gain")->load(); }

TEST (ProductRules, SavedStateSnapshotsAndSlotsAreNormalisedForSaving)
{
    RuledProduct r;
    r.product.apvts.getParameter ("gain")->setValueNotifyingHost (0.5f);

    EXPECT_EQ (gainIn (savedTree (r.product)), MarkingRules::savedGain);
    EXPECT_EQ (gainIn (r.product.captureSnapshot()), MarkingRules::savedGain);
    // Slot 0 is active, so the copy lands in slot 1, marked by the same rule as a saved state.
    r.product.abCompare.copyToOther();
    EXPECT_EQ (gainIn (r.product.abCompare.getSlot (1)), MarkingRules::savedGain);
    EXPECT_FLOAT_EQ (gainOf (r.product), 0.5f) << "saving never changes the live value";
}

TEST (ProductRules, LoadedStateIsNormalisedAndAppliedSnapshotsAdjusted)
{
    RuledProduct r;
    auto state = savedTree (r.product);
    // This 0.1 must not survive: the rule for loaded states replaces it with 0.75.
    state.getChildWithProperty ("id", "gain").setProperty ("value", 0.1, nullptr);
    loadTree (r.product, state);
    EXPECT_FLOAT_EQ (gainOf (r.product), static_cast<float> (MarkingRules::loadedGain));
    EXPECT_EQ (r.rules->adjustments, 0) << "a loaded state sets the tree, not each parameter";

    juce::ValueTree snapshot ("SNAPSHOT");
    snapshot.appendChild (juce::ValueTree ("PARAM", { { "id", "gain" }, { "value", 0.3 } }), nullptr);
    r.product.applySnapshot (snapshot);
    // The loading rule does not touch snapshots, so 0.3 arrives as given and just the hook after
    // applying is called.
    EXPECT_FLOAT_EQ (gainOf (r.product), 0.3f);
    EXPECT_EQ (r.rules->adjustments, 1);

    // Switching slots applies settings through the same hook, hence the second count.
    r.product.abCompare.switchTo (1);
    EXPECT_EQ (r.rules->adjustments, 2);
}

TEST (ProductRules, NumericStatePropertiesOutsideTheirRangeAreDropped)
{
    struct Case
    {
        juce::var stored;
        bool kept;
    };

    // Both ends of 0 to 10 count as inside. Text is accepted when it holds a number, as 4.5 does;
    // nan and loud do not.
    const Case cases[] = { { 0.0, true }, { 10.0, true }, { "4.5", true }, { -0.5, false }, { 10.5, false }, { "nan", false }, { "loud", false } };

    for (const auto& c : cases)
    {
        RuledProduct r;
        auto state = savedTree (r.product);
        // Both properties get the same value, so a difference in what is kept comes from the rules
        // naming level alone.
        state.setProperty ("level", c.stored, nullptr);
        state.setProperty ("other", c.stored, nullptr);
        loadTree (r.product, state);
        EXPECT_EQ (r.product.apvts.state.hasProperty ("level"), c.kept) << c.stored.toString();
        EXPECT_TRUE (r.product.apvts.state.hasProperty ("other")) << "a property the rules do not name is left alone";
    }
}

TEST (ProductRules, WithoutRulesValuesTravelAsTheyAre)
{
    // Built without rules, so neither marker may appear: saving gives the 0.5 set here and loading
    // takes the 0.1 from the tree.
    testing_support::TestProduct plain;
    plain.apvts.getParameter ("gain")->setValueNotifyingHost (0.5f);
    auto state = savedTree (plain);
    EXPECT_EQ (gainIn (state), 0.5);

    state.getChildWithProperty ("id", "gain").setProperty ("value", 0.1, nullptr);
    loadTree (plain, state);
    EXPECT_FLOAT_EQ (gainOf (plain), 0.1f);
}
} // namespace
