/*
 * Checks, through the real host program, that plug-in state and presets survive being saved,
 * loaded, edited and damaged. A test renders a short sine with options that set parameters, load a
 * state or preset and save the resulting state, then opens the saved file and reads the parameters
 * back. The helpers unwrap two layers, the host's XML and the plug-in's chunk inside it, and can
 * wrap an altered chunk up again as input for the next run. Each test has its own temporary
 * folder, which also holds the HOME that the child process inherits.
 */
#include "integration/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace testing_host;

namespace
{
// HOME for the host program (it inherits the environment): the user's presets live under it.
struct HomeFolder
{
    explicit HomeFolder (const juce::File& folder)
    {
        // The text is copied into a String because setenv may invalidate the pointer getenv
        // returned.
        if (const auto* old = std::getenv ("HOME"))
            previous = juce::CharPointer_UTF8 (old);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~HomeFolder() { setenv ("HOME", previous.toRawUTF8(), 1); }

    juce::String previous;
};

// Null when the file can't be read or its bytes aren't XML in JUCE's binary form, so callers must
// check before using the result.
std::unique_ptr<juce::XmlElement> readChunkXml (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
}

// The host's saved state wraps the plug-in's own chunk (base64, under "IComponent").
std::unique_ptr<juce::XmlElement> pluginState (const juce::File& file)
{
    auto host = readChunkXml (file);
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (component->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

// Gives the chunk as raw bytes, including what follows the XML, which the damage test needs and
// pluginState would hide. The block is empty when the file or the element is missing.
juce::MemoryBlock componentChunk (const juce::File& file)
{
    juce::MemoryBlock chunk;
    auto host = readChunkXml (file);
    if (auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr)
        chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

// Replaces only the chunk and keeps the rest of the host state from the source file. It returns
// void because the ASSERT macros need that; a failed one marks the test as failed but leaves only
// this helper, not the calling test.
void writeWithComponentChunk (const juce::File& from, const juce::MemoryBlock& chunk, const juce::File& to)
{
    auto host = readChunkXml (from);
    ASSERT_NE (host, nullptr);
    auto* component = host->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    // The old text is a child element too, so it must be removed or the new encoding would be
    // appended to it.
    component->deleteAllChildElements();
    // MemoryBlock's encoding is its own, with the byte count in front of the data, so it has to be
    // the partner of fromBase64Encoding rather than ordinary base64.
    component->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*host, out);
    ASSERT_TRUE (to.replaceWithData (out.getData(), out.getSize()));
}

// The new chunk holds the XML alone, so any trailer that followed the XML in the source file is
// dropped.
void writeWithPluginState (const juce::File& from, const juce::XmlElement& state, const juce::File& to)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    writeWithComponentChunk (from, chunk, to);
}

// Looks at direct PARAM children only, so the values inside an AB_COMPARE snapshot don't mix with
// the main ones. A missing id gives NaN, which equals nothing and is near nothing, so the EXPECT
// on it fails instead of passing on a default of zero.
double value (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child->getDoubleAttribute ("value", std::nan (""));
    return std::nan ("");
}

class HostState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 4800 samples at 48 kHz make 0.1 seconds of the same sine, peaking at 0.5, in both
        // channels; short input keeps the many renders quick.
        juce::AudioBuffer<float> input (2, 4800);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, 0.5f * static_cast<float> (std::sin (0.05 * i)));
        writeWav (temp.file ("in.wav"), input, 48000.0);
        temp.file ("home").createDirectory();
    }

    // Puts the fixed plug-in, input and output paths before the options. Every render in a test
    // overwrites the same out.wav, so what should outlast a run goes to a state file named in the
    // options.
    HostResult render (const juce::StringArray& options)
    {
        juce::StringArray args { "render", bundlePath().getFullPathName(), temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() };
        args.addArray (options);
        return runHost (args);
    }

    juce::String path (const char* name) const { return temp.file (name).getFullPathName(); }

    // Must be declared before home, whose initializer uses it. Destruction runs in reverse, so
    // HOME is put back before the folder it pointed to is deleted.
    TempFolder temp;
    HomeFolder home { temp.file ("home") };
};

// Runs the host twice with a state file in between. The second process shares no memory with the
// first, so what it saves can only have come from the file.
TEST_F (HostState, SavedStateRestoresEverythingInANewInstance)
{
    auto result = render ({ "--set", "Threshold=-30 dB", "--set", "Knee=2 dB", "--state-out", path ("first.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto state = pluginState (temp.file ("first.state"));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "TARROW_STATE");
    EXPECT_EQ (state->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (state->getStringAttribute ("savedBy"), "1.0.12");
    EXPECT_DOUBLE_EQ (value (*state, "threshold"), -30.0);
    EXPECT_DOUBLE_EQ (value (*state, "knee"), 2.0);
    // Asserted rather than expected, because the edits below go through this element without
    // another check.
    ASSERT_NE (state->getChildByName ("AB_COMPARE"), nullptr);

    // What a session would add: a preset name, the editor scale, B active with A's settings kept.
    state->setAttribute ("presetName", "My Take");
    state->setAttribute ("uiScale", 1.5);
    auto* ab = state->getChildByName ("AB_COMPARE");
    ab->setAttribute ("active", 1);
    auto* other = ab->createNewChildElement ("SNAPSHOT");
    // Snapshot values differ from the main ones, -45 against -30 for the threshold, so a restore
    // that mixed the two up would show.
    for (auto [id, v] : { std::pair<const char*, double> { "threshold", -45.0 }, { "ratio", 10.0 } })
    {
        auto* p = other->createNewChildElement ("PARAM");
        p->setAttribute ("id", id);
        p->setAttribute ("value", v);
    }
    writeWithPluginState (temp.file ("first.state"), *state, temp.file ("edited.state"));

    // No --set here: a parameter that failed to load would keep its starting value and miss the
    // checks below.
    result = render ({ "--state-in", path ("edited.state"), "--state-out", path ("second.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto restored = pluginState (temp.file ("second.state"));
    ASSERT_NE (restored, nullptr);
    EXPECT_DOUBLE_EQ (value (*restored, "threshold"), -30.0);
    EXPECT_DOUBLE_EQ (value (*restored, "knee"), 2.0);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "My Take");
    EXPECT_DOUBLE_EQ (restored->getDoubleAttribute ("uiScale"), 1.5);
    auto* restoredAb = restored->getChildByName ("AB_COMPARE");
    ASSERT_NE (restoredAb, nullptr);
    EXPECT_EQ (restoredAb->getIntAttribute ("active"), 1);
    ASSERT_NE (restoredAb->getChildByName ("SNAPSHOT"), nullptr);
    EXPECT_DOUBLE_EQ (value (*restoredAb->getChildByName ("SNAPSHOT"), "threshold"), -45.0);
    EXPECT_DOUBLE_EQ (value (*restoredAb->getChildByName ("SNAPSHOT"), "ratio"), 10.0);
}

// Moves parameters away from their defaults first, then applies a preset on top of that state.
// Mix, for example, goes in at 50 and must come out at 100, so nothing of the earlier setting may
// remain. Bypass is the exception and must stay on.
TEST_F (HostState, FactoryPresetStartsFromDefaults)
{
    auto result = render ({ "--set", "Knee=20 dB", "--set", "Mix=50", "--set", "Color=30", "--set", "Release=900 ms", "--set", "Auto Makeup=Off", "--set", "Bypass=On", "--state-out", path ("edited.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    result = render ({ "--state-in", path ("edited.state"), "--preset", "Kick Punch", "--state-out", path ("kick.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto state = pluginState (temp.file ("kick.state"));
    ASSERT_NE (state, nullptr);

    struct Expected
    {
        const char* id;
        double value, tolerance;
    };

    // Zero tolerance demands the exact value; the other entries leave room for rounding when a
    // value passes through the normalised range.
    const Expected expected[] = {
        { "style", 1.0, 0.0 }, { "threshold", -18.0, 1.0e-4 }, { "ratio", 4.0, 1.0e-3 }, { "attack", 15.0, 1.0e-3 }, { "release", 60.0, 1.0e-3 }, { "knee", 6.0, 1.0e-4 }, { "mix", 100.0, 1.0e-4 }, { "color", 0.0, 1.0e-4 }, { "makeup", 0.0, 1.0e-4 }, { "autoMakeup", 1.0, 0.0 }, { "lookahead", 0.0, 1.0e-4 }, { "range", 60.0, 1.0e-4 }, { "scHighPass", 20.0, 1.0e-3 }, { "link", 100.0, 1.0e-4 }, { "externalSc", 0.0, 0.0 }, { "autoRelease", 0.0, 0.0 }, { "bypass", 1.0, 0.0 }, // a preset never touches bypass
    };

    for (const auto& e : expected)
        EXPECT_NEAR (value (*state, e.id), e.value, e.tolerance) << e.id;
}

// Covers listing and applying presets. The file stores a release of 400 with autoRelease on, and
// the release must nevertheless come out as 5. Its bypass of 1 must be ignored, while mix and
// style are taken as stored.
TEST_F (HostState, PresetsListsAndAppliesUserFilesWithTheAutoReleaseRule)
{
    const auto presets = temp.file ("home/Documents/Halvane Engineering/Vise/Presets");
    ASSERT_TRUE (presets.createDirectory());
    // The XML carries no name, so the listing's "Mine" has to come from the file name.
    presets.getChildFile ("Mine.tarrowpreset")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SNAPSHOT plugin=\"Vise\">"
                          "<PARAM id=\"release\" value=\"400\"/><PARAM id=\"autoRelease\" value=\"1\"/>"
                          "<PARAM id=\"mix\" value=\"25\"/><PARAM id=\"style\" value=\"3\"/><PARAM id=\"bypass\" value=\"1\"/>"
                          "<PARAM id=\"color\" value=\"nan\"/></SNAPSHOT>");

    auto result = runHost ({ "presets" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("factory presets: 17")) << result.output;
    EXPECT_TRUE (result.output.contains ("factory 5: Kick Punch | Drums")) << result.output;
    EXPECT_TRUE (result.output.contains ("user presets: 1 in " + presets.getFullPathName())) << result.output;
    EXPECT_TRUE (result.output.contains ("user 1: Mine")) << result.output;

    result = render ({ "--set", "Color=60", "--preset", "Mine", "--state-out", path ("mine.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto state = pluginState (temp.file ("mine.state"));
    ASSERT_NE (state, nullptr);
    EXPECT_NEAR (value (*state, "release"), 5.0, 1.0e-4);
    EXPECT_EQ (value (*state, "autoRelease"), 1.0);
    EXPECT_NEAR (value (*state, "mix"), 25.0, 1.0e-4);
    EXPECT_EQ (value (*state, "style"), 3.0);
    EXPECT_EQ (value (*state, "bypass"), 0.0);
    EXPECT_NEAR (value (*state, "color"), 60.0, 1.0e-4); // --set comes after the preset

    // The rule holds for factory presets as well: with autoRelease on, the release again reads 5.
    result = render ({ "--preset", "Mix Bus Glue", "--state-out", path ("glue.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    state = pluginState (temp.file ("glue.state"));
    ASSERT_NE (state, nullptr);
    EXPECT_NEAR (value (*state, "release"), 5.0, 1.0e-4);
    EXPECT_EQ (value (*state, "autoRelease"), 1.0);
    EXPECT_NEAR (value (*state, "scHighPass"), 90.0, 1.0e-3);
    EXPECT_EQ (value (*state, "style"), 2.0);
}

// A damaged project: the size field of the trailer JUCE's VST3 wrapper appends to the chunk, and
// the chunk's own length, no longer fit. The wrapper would hand the plug-in a length megabytes
// past the chunk (a crash); the entry point's guard hides such a trailer, and the state loads
// from what is there.
TEST_F (HostState, DamagedChunkSizesNeverReachPastTheChunk)
{
    // -33 differs from the -18 that a run without usable state reports, so the check at the end of
    // the loop proves the state was loaded, not merely survived.
    ASSERT_EQ (render ({ "--set", "Threshold=-33 dB", "--state-out", path ("good.state") }).exitCode, 0);
    const auto good = componentChunk (temp.file ("good.state"));
    // Keeps the offsets below inside the chunk and the subtraction of 31 from wrapping by itself.
    ASSERT_GT (good.getSize(), 31u);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (good.getData()) + good.getSize() - 15, "JUCEPrivateData", 15), 0);

    const auto size = static_cast<juce::uint64> (good.getSize());
    // The chunk ends with the 15-byte name, preceded by an 8-byte size. For a chunk of 1000 bytes
    // the field starts at 977.
    const auto trailerField = good.getSize() - 15 - 8;
    constexpr juce::uint64 farPast = 6000000; // what the wrapper would hand on

    // Unsigned arithmetic wraps on purpose. With a size of 1000 the first value is 969 - 6000000
    // modulo 2^64, and taking it from 969 gives 6000000 again. The second is 970, one too many, so
    // 969 - 970 wraps to the largest value. The last two are the top bit alone and all bits set.
    for (const auto privateSize : { size - 31 - farPast, size - 30, juce::uint64 { 1 } << 63, ~juce::uint64 {} })
    {
        auto damaged = good;
        // Both fields are stored little-endian. This one goes to offset 4, where JUCE's binary XML
        // keeps its length after a 4-byte magic number.
        const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (5636804));
        const auto field = juce::ByteOrder::swapIfBigEndian (privateSize);
        damaged.copyFrom (&length, 4, 4);
        damaged.copyFrom (&field, static_cast<int> (trailerField), 8);
        writeWithComponentChunk (temp.file ("good.state"), damaged, temp.file ("damaged.state"));

        const auto result = render ({ "--state-in", path ("damaged.state"), "--state-out", path ("after.state") });
        ASSERT_EQ (result.exitCode, 0) << privateSize << ": " << result.output;
        auto state = pluginState (temp.file ("after.state"));
        ASSERT_NE (state, nullptr);
        EXPECT_NEAR (value (*state, "threshold"), -33.0, 1.0e-4) << privateSize;
    }
}

// Separates input the host refuses, with an error and a non-zero exit code, from input it passes
// on for the plug-in to ignore.
TEST_F (HostState, RejectsUnknownPresetsAndMissingStateFiles)
{
    auto result = render ({ "--preset", "No Such Preset" });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("no preset named")) << result.output;

    // What is not a small regular file is refused as a missing one is, and never hangs the host.
    ASSERT_EQ (mkfifo (path ("pipe.state").toRawUTF8(), 0600), 0);
    // Opening a pipe without a writer blocks, and /dev/zero never reaches an end, so either could
    // stall a host that simply read the file.
    ASSERT_EQ (symlink ("/dev/zero", path ("endless.state").toRawUTF8()), 0);
    ASSERT_TRUE (temp.file ("folder.state").createDirectory());
    // One byte more than 1 MiB.
    ASSERT_TRUE (temp.file ("huge.state").replaceWithText (juce::String::repeatedString ("x", 1024 * 1024 + 1)));

    for (auto* name : { "missing.state", "pipe.state", "endless.state", "folder.state", "huge.state" })
    {
        result = render ({ "--state-in", path (name) });
        EXPECT_NE (result.exitCode, 0) << name;
        // The exit code can't tell a refusal from a hang, since a killed run leaves it at -1,
        // which is non-zero too. The message can.
        EXPECT_TRUE (result.output.contains ("could not read a state")) << name << ": " << result.output;
    }

    // A state file of garbage is handed over and ignored by the plug-in: the render still works.
    temp.file ("garbage.state").replaceWithText ("garbage");
    result = render ({ "--state-in", path ("garbage.state"), "--state-out", path ("after.state") });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    auto state = pluginState (temp.file ("after.state"));
    ASSERT_NE (state, nullptr);
    // The garbage changed nothing, so the threshold is still at its default.
    EXPECT_DOUBLE_EQ (value (*state, "threshold"), -18.0);
}
} // namespace
