#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
juce::File lv2Bundle() { return juce::File (CORVEL_LV2_PATH); }

/** The bundle's description split at its blank lines: one statement per entry. */
juce::StringArray ttlStatements()
{
    juce::StringArray statements;
    statements.addTokens (lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString().replace ("\n\n", "\x01"), "\x01", {});
    return statements;
}

double numberAfter (const juce::String& text, const juce::String& key)
{
    return text.fromFirstOccurrenceOf (key, false, false).trimStart().getDoubleValue();
}

// A host shows what the scale points say: each discrete parameter's points must sit in its own
// range, evenly from minimum to maximum, labelled in order.
TEST (HostLv2, ScalePointsLieInEachParametersRange)
{
    int discrete = 0;

    for (const auto& statement : ttlStatements())
    {
        if (! statement.contains ("a lv2:Parameter") || ! statement.contains ("lv2:scalePoint"))
            continue;

        ++discrete;
        const auto minimum = numberAfter (statement, "lv2:minimum");
        const auto maximum = numberAfter (statement, "lv2:maximum");
        auto points = juce::StringArray::fromTokens (statement.fromFirstOccurrenceOf ("lv2:scalePoint", false, false), "[", {});
        points.removeEmptyStrings (true);
        ASSERT_GE (points.size(), 2) << statement;

        for (int i = 0; i < points.size(); ++i)
            EXPECT_DOUBLE_EQ (numberAfter (points[i], "rdf:value"), minimum + (maximum - minimum) * i / (points.size() - 1))
                << statement;

        if (statement.startsWith ("plug:style"))
        {
            juce::StringArray labels;
            for (const auto& p : points)
                labels.add (p.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false));
            EXPECT_EQ (labels.joinIntoString (","), "Clean,Punch,Glue,Opto,Vintage");
            EXPECT_EQ (maximum, 4.0);
        }
    }

    EXPECT_EQ (discrete, 4) << "style and the three switches";
}

// One bypass: the enable port the wrapper already reads; the parameter is not published.
// The entry point's guard assumes the audio inputs are ports 0 to 3 and the outputs follow.
TEST (HostLv2, PublishesOneBypassAndTheAudioPortsTheGuardCovers)
{
    const auto ttl = lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_FALSE (ttl.contains ("plug:bypass"));
    EXPECT_TRUE (ttl.contains ("lv2:designation lv2:enabled"));
    EXPECT_EQ (ttl.indexOf ("lv2:designation lv2:enabled"), ttl.lastIndexOf ("lv2:designation lv2:enabled"));

    for (int port = 0; port < 6; ++port)
    {
        const auto at = ttl.indexOf ("lv2:index " + juce::String (port) + " ;");
        ASSERT_GE (at, 0) << port;
        const auto header = ttl.substring (ttl.substring (0, at).lastIndexOf ("\ta lv2:"), at);
        EXPECT_TRUE (header.contains (port < 4 ? "lv2:InputPort , lv2:AudioPort" : "lv2:OutputPort , lv2:AudioPort"))
            << "port " << port << ": " << header;
    }

    const auto result = runHost ({ "info", lv2Bundle().getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("format: LV2"));
    EXPECT_TRUE (result.output.contains ("parameters: 17\n"));
    EXPECT_EQ (result.output.indexOf ("bypass yes"), result.output.lastIndexOf ("bypass yes"));
    EXPECT_TRUE (result.output.contains ("Style | default Clean"));
}

// Hosts record a UI's edits and touch only on ports: every parameter but the bypass is an input
// control port, numbered right after JUCE's own ports (where the entry point looks for them), in
// the processor's order, and none is a patch property any more.
TEST (HostLv2, PublishesEveryParameterAsAControlPortAfterJucesPorts)
{
    const auto ttl = lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_FALSE (ttl.contains ("patch:writable"));
    EXPECT_FALSE (ttl.contains ("patch:readable"));

    // JUCE's ports: four audio inputs, two outputs, the two atom sequences, latency,
    // free-wheeling and enabled.
    constexpr int juceLastPort = 10;
    EXPECT_TRUE (ttl.contains ("lv2:index " + juce::String (juceLastPort) + " ;\n\t\tlv2:portProperty lv2:toggled"));

    const char* ids[] = { "threshold", "ratio", "knee", "attack", "release", "autoRelease", "lookahead", "range", "scHighPass", "link", "style", "makeup", "autoMakeup", "mix", "externalSc", "color" };
    auto port = juceLastPort + 1;

    for (const auto* id : ids)
    {
        const auto at = ttl.indexOf ("lv2:index " + juce::String (port) + " ;");
        ASSERT_GE (at, 0) << id;
        const auto entry = ttl.substring (ttl.substring (0, at).lastIndexOf ("\ta lv2:"), ttl.indexOf (at, "\t] "));
        EXPECT_TRUE (entry.contains ("a lv2:InputPort , lv2:ControlPort")) << entry;
        EXPECT_TRUE (entry.contains ("lv2:symbol \"" + juce::String (id) + "\"")) << entry;
        EXPECT_TRUE (entry.contains ("lv2:default ") && entry.contains ("lv2:minimum ") && entry.contains ("lv2:maximum ")) << entry;
        ++port;
    }

    EXPECT_FALSE (ttl.contains ("lv2:index " + juce::String (port) + " ;"));
}

// A host's changes reach the parameters through their ports while audio plays, as the VST3 hears
// the same changes (to within rounding).
TEST (HostLv2, HostChangesThroughThePortsSoundAsInTheVst3)
{
    TempFolder temp;
    const auto in = temp.file ("in.wav").getFullPathName();
    ASSERT_EQ (runHost ({ "demo-signal", in, "--seconds", "2" }).exitCode, 0);
    juce::AudioBuffer<float> outputs[2];

    for (int format = 0; format < 2; ++format)
    {
        const auto bundle = format == 0 ? lv2Bundle() : bundlePath();
        const auto out = temp.file ("out" + juce::String (format) + ".wav");
        const auto result = runHost ({ "render", bundle.getFullPathName(), in, out.getFullPathName(), "--set", "Threshold=-30", "--at", "0.5", "Threshold=-45", "--at", "1.0", "Style=Glue", "--at", "1.2", "Ratio=8", "--at", "1.5", "Mix=50" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        double rate = 0.0;
        ASSERT_TRUE (readWav (out, outputs[format], rate));
    }

    ASSERT_EQ (outputs[0].getNumSamples(), outputs[1].getNumSamples());
    float peakDifference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            peakDifference = std::max (peakDifference, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));

    EXPECT_LE (juce::Decibels::gainToDecibels (peakDifference, -200.0f), -100.0f);
}

// An empty IRI is the description's own location: hosts showed the bundle's file URL as the
// maker's homepage and mailbox.
TEST (HostLv2, PublishesTheMakerWithoutEmptyAddresses)
{
    const auto ttl = lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_FALSE (ttl.contains ("<>"));
    EXPECT_TRUE (ttl.contains ("foaf:name \"Halvane Engineering\""));
}

// Through JUCE's LV2 host with the sidechain off, the sidechain ports stay unconnected (a
// two-channel buffer); every style must sound as through the VST3. Both renders are left
// uncompensated, so the plug-in's own delay lines up.
TEST (HostLv2, RendersEveryStyleLikeTheVst3)
{
    TempFolder temp;
    const auto in = temp.file ("in.wav").getFullPathName();
    const auto sc = temp.file ("sc.wav").getFullPathName();
    ASSERT_EQ (runHost ({ "demo-signal", in, "--seconds", "2" }).exitCode, 0);
    ASSERT_EQ (runHost ({ "demo-signal", sc, "--seconds", "2", "--rate", "48000" }).exitCode, 0);

    struct Case
    {
        const char* style;
        bool sidechain;
    };

    for (const auto& c : { Case { "Clean", false }, Case { "Punch", false }, Case { "Glue", false }, Case { "Opto", false }, Case { "Vintage", false }, Case { "Punch", true } })
    {
        juce::AudioBuffer<float> outputs[2];

        for (int format = 0; format < 2; ++format)
        {
            const auto bundle = format == 0 ? lv2Bundle() : bundlePath();
            const auto out = temp.file ("out" + juce::String (format) + ".wav");
            juce::StringArray args { "render", bundle.getFullPathName(), in, out.getFullPathName(), "--set", juce::String ("Style=") + c.style, "--set", "Threshold=-30 dB", "--set", "Color=40%", "--set", "Lookahead=2 ms" };
            if (c.sidechain)
                args.addArray ({ "--sidechain", sc, "--set", "External Sidechain=On" });

            const auto result = runHost (args);
            ASSERT_EQ (result.exitCode, 0) << c.style << ": " << result.output;
            double rate = 0.0;
            ASSERT_TRUE (readWav (out, outputs[format], rate));
        }

        ASSERT_EQ (outputs[0].getNumSamples(), outputs[1].getNumSamples());
        float peakDifference = 0.0f, peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            {
                peakDifference = std::max (peakDifference, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));
                peak = std::max (peak, std::abs (outputs[1].getSample (ch, i)));
            }

        EXPECT_GT (peak, 0.1f) << c.style;
        EXPECT_LE (juce::Decibels::gainToDecibels (peakDifference, -200.0f), -100.0f)
            << c.style << (c.sidechain ? " with sidechain" : "");
    }
}
} // namespace
