// corvel-host: a headless VST3 host for scripts and integration tests.

#include "AudioFiles.h"
#include "ChainBench.h"
#include "DemoSignal.h"
#include "HostPresets.h"
#include "HostedEditor.h"
#include "HostedPlugin.h"
#include "LiveSession.h"
#include "PictureTools.h"
#include "WindowsDpi.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

namespace
{
// Used wherever a command has no block size of its own, and by render unless --block says
// otherwise.
constexpr int defaultBlockSize = 512;

// Exit status 1 means that the work failed; a wrong command line prints the usage and gives 2 in
// most places.
int fail (const juce::String& message)
{
    std::cerr << "corvel-host: " << message << std::endl;
    return 1;
}

void usage()
{
    // Written by hand and not read by the option parsers, so a new option has to be added here as
    // well.
    std::cout << "usage:\n"
                 "  corvel-host info BUNDLE\n"
                 "    (BUNDLE: a .vst3 bundle, or an .lv2 bundle or LV2 plug-in URI)\n"
                 "  corvel-host presets\n"
                 "  corvel-host render BUNDLE IN.wav OUT.wav [--set NAME=TEXT]... [--at SECONDS NAME=TEXT]...\n"
                 "                     [--sidechain SC.wav] [--block N] [--prepare N] [--compensate]\n"
                 "                     [--state-in FILE] [--preset NAME] [--state-out FILE] [--reset-at SECONDS]...\n"
                 "    (applied in that order: --state-in, --preset, --set; --state-out saves the result before rendering;\n"
                 "     --reset-at resets the plug-in while it plays as hosts do: reset, deactivate, activate)\n"
                 "  corvel-host demo-signal OUT.wav [--seconds S] [--rate HZ]\n"
                 "  corvel-host levels FILE.wav\n"
                 "  corvel-host gain-stats IN.wav OUT.wav [--window MS]\n"
                 "  corvel-host difference A.wav B.wav\n"
                 "    (peak and RMS of A minus B in dBFS; the files must have the same rate, channels and length)\n"
                 "  corvel-host editor BUNDLE [--resize WxH]...\n"
                 "    (opens the plug-in's editor through the VST3 interface in a window, reports its size and whether\n"
                 "     its view can be resized; each --resize asks for a window size as a drag does and reports the\n"
                 "     size it settles at and the state's uiScale; then closes it)\n"
                 "  corvel-host live BUNDLE --stop-file FILE [--ready-file FILE] [--values-file FILE] [--picture OUT.png] [--timeout S]\n"
                 "                   [--signal demo|tone|silence|none] [--scale F] [--set NAME=TEXT]...\n"
                 "                   [--measure SECONDS] [--resize-sweep] [--blank-window] [--dpi-aware]\n"
                 "    (plays the demo signal through the plug-in in real time with its editor open in a window until\n"
                 "     FILE exists; prints (and writes to the ready file) the window's place; at the end saves the\n"
                 "     window's picture and prints every parameter. --measure reports the process's CPU, the audio\n"
                 "     thread's and their difference over SECONDS; --resize-sweep drags the window from 100 % to 200 %\n"
                 "     and reports the message thread's CPU per step; either ends the session without FILE;\n"
                 "     --blank-window measures an empty window of the host's own in place of the editor; --dpi-aware\n"
                 "     (Windows) runs DPI-aware, as a DPI-aware DAW does, so the editor takes the display's scale)\n"
                 "  corvel-host screen OUT.png X Y W H          (the X screen's picture of that area)\n"
                 "  corvel-host picture-box PNG X Y W H [--level L]   (the box around pixels at least L bright)\n"
                 "  corvel-host picture-diff A.png B.png [X Y W H]    (how many pixels differ)\n"
                 "  corvel-host chain [--rate HZ] [--block N] [--seconds S] [--rounds R] [--mono] [--signal noise|silence]\n"
                 "                    LABEL|BUNDLE-OR-URI[|NAME=TEXT]...  ...\n"
                 "    (every block through each plug-in in turn, each timed; rounds rotate the order; ns per frame and the\n"
                 "     ratio to the first plug-in within each round; silence follows a second of noise)\n";
}

juce::String yesNo (bool b) { return b ? "yes" : "no"; }

juce::String layoutName (const juce::AudioChannelSet& set)
{
    // Sets without a short name here fall through to JUCE's own description.
    if (set.isDisabled())
        return "none";
    if (set == juce::AudioChannelSet::mono())
        return "mono";
    if (set == juce::AudioChannelSet::stereo())
        return "stereo";
    if (set == juce::AudioChannelSet::create5point1())
        return "5.1";
    if (set == juce::AudioChannelSet::quadraphonic())
        return "quad";
    return set.getDescription();
}

juce::String levelsText (const host::Levels& levels)
{
    return "peak " + juce::String (levels.peakDb, 2) + " dBFS, rms " + juce::String (levels.rmsDb, 2) + " dBFS";
}

/** Loads a bundle (or LV2 URI) named on the command line, prepared for 48 kHz. */
std::unique_ptr<host::HostedPlugin> loadBundle (const juce::String& path, juce::String& error)
{
    // render does not come through here, because it needs the rate of its input file.
    return host::HostedPlugin::load (path, 48000.0, defaultBlockSize, error);
}

/** One block of silence, as a host plays before it reads what an LV2 plug-in reports. */
void processSilence (juce::AudioProcessor& plugin, int blockSize)
{
    // processBlock works in place, so the buffer has to hold the wider of the two sides. Its
    // samples are undefined until they are cleared.
    juce::AudioBuffer<float> block (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                    blockSize);
    juce::MidiBuffer midi;
    block.clear();
    plugin.processBlock (block, midi);
}

//==============================================================================
int runInfo (const juce::StringArray& args)
{
    if (args.size() != 1)
        return usage(), 2;

    juce::String error;
    auto hosted = loadBundle (args[0], error);
    if (hosted == nullptr)
        return fail (error);

    const auto& desc = hosted->description();
    auto& plugin = hosted->instance();

    std::cout << "name: " << desc.name << "\n"
              << "vendor: " << desc.manufacturerName << "\n"
              << "version: " << desc.version << "\n"
              << "category: " << desc.category << "\n"
              << "format: " << desc.pluginFormatName << "\n"
              << "inputs: " << plugin.getBusCount (true) << ", outputs: " << plugin.getBusCount (false) << "\n";

    // Three main sets by four sidechain sets give twelve layout lines. supportsLayout() leaves the
    // current layout as it is, so the order of the questions does not matter.
    const juce::AudioChannelSet mains[] = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1() };
    const juce::AudioChannelSet sidechains[] = { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::quadraphonic() };

    for (const auto& main : mains)
        for (const auto& sidechain : sidechains)
            std::cout << "layout: main " << layoutName (main) << ", sidechain " << layoutName (sidechain) << ": "
                      << yesNo (hosted->supportsLayout (main, sidechain)) << "\n";

    // What a host reads when it activates the plug-in: an LV2 plug-in reports its latency through
    // a port it writes while processing, so it gets one block of silence first.
    plugin.setRateAndBufferSizeDetails (48000.0, defaultBlockSize);
    plugin.prepareToPlay (48000.0, defaultBlockSize);
    if (desc.pluginFormatName == "LV2")
        processSilence (plugin, defaultBlockSize);

    // Read while the plug-in is prepared and, for LV2, after the silent block; before that the
    // reported latency need not be there yet.
    std::cout << "latency: " << plugin.getLatencySamples() << "\n"
              << "tail: " << plugin.getTailLengthSeconds() << "\n";
    plugin.releaseResources();

    const auto& params = plugin.getParameters();
    std::cout << "parameters: " << params.size() << "\n";

    for (int i = 0; i < params.size(); ++i)
    {
        // Printed numbers start at 1, the index at 0. The default goes through the parameter's own
        // text conversion, so it reads as a user would see it. A plug-in without a bypass
        // parameter gives a null pointer to compare with, hence "no" on each line.
        auto* param = params[i];
        std::cout << "parameter " << (i + 1) << ": " << param->getName (1024)
                  << " | default " << param->getText (param->getDefaultValue(), 1024)
                  << " | automatable " << yesNo (param->isAutomatable())
                  << " | bypass " << yesNo (param == plugin.getBypassParameter()) << "\n";
    }

    return 0;
}

//==============================================================================
int runPresets (const juce::StringArray& args)
{
    if (! args.isEmpty())
        return usage(), 2;

    host::listPresets (std::cout);
    return 0;
}

//==============================================================================
struct ParameterEvent
{
    // Position in the input, in samples, where the event takes effect: before this sample is
    // processed.
    int sample = 0;
    juce::String name, text; // an empty name: a reset
};

// Splits at the first "=" and trims both sides: " Gain = -6 dB" gives "Gain" and "-6 dB", and
// "A=b=c" gives "A" and "b=c". An empty text is accepted, an empty name is not, since in a
// ParameterEvent that would mean a reset.
bool splitAssignment (const juce::String& assignment, juce::String& name, juce::String& text)
{
    if (! assignment.containsChar ('='))
        return false;

    name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    return name.isNotEmpty();
}

// The parsed render command line. A file left at its default means that the option was not given,
// and later steps test for exactly that.
struct RenderOptions
{
    juce::String bundle;
    juce::File inFile, outFile, sidechainFile, stateIn, stateOut;
    juce::StringArray sets;
    // Kept in seconds, like the resets, because the sample rate is not known until the input has
    // been read; configurePlugin() converts them.
    juce::Array<std::pair<double, juce::String>> timedSets;
    juce::Array<double> resets;
    juce::String presetName;
    int blockSize = defaultBlockSize;
    // May differ from blockSize in either direction, since the two are checked separately:
    // --prepare 1024 --block 64 announces 1024 samples and sends at most 64.
    int preparedSize = 0; // the block size announced at prepare; 0: the block size
    bool compensate = false;
};

/** Reads the render command line; returns an error text, empty on success. */
juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& o)
{
    // Needs at least three arguments, which runRender() has checked. Relative paths count from the
    // working directory, absolute ones stay as they are.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    o.bundle = args[0];
    o.inFile = cwd.getChildFile (args[1]);
    o.outFile = cwd.getChildFile (args[2]);

    for (int i = 3; i < args.size(); ++i)
    {
        // Each option with a value also tests that the value is there. An option at the very end
        // without one therefore fails its branch and ends in the last else, which is why that
        // message says "or incomplete".
        const auto& a = args[i];

        if (a == "--set" && i + 1 < args.size())
            o.sets.add (args[++i]);
        else if (a == "--at" && i + 2 < args.size())
        {
            o.timedSets.add ({ args[i + 1].getDoubleValue(), args[i + 2] });
            // Skips the two values; the loop's own step then moves to the next option.
            i += 2;
        }
        else if (a == "--reset-at" && i + 1 < args.size())
            o.resets.add (args[++i].getDoubleValue());
        else if (a == "--sidechain" && i + 1 < args.size())
            o.sidechainFile = cwd.getChildFile (args[++i]);
        else if (a == "--block" && i + 1 < args.size())
            o.blockSize = args[++i].getIntValue();
        else if (a == "--prepare" && i + 1 < args.size())
            o.preparedSize = args[++i].getIntValue();
        else if (a == "--compensate")
            o.compensate = true;
        else if (a == "--preset" && i + 1 < args.size())
            o.presetName = args[++i];
        else if (a == "--state-in" && i + 1 < args.size())
            o.stateIn = cwd.getChildFile (args[++i]);
        else if (a == "--state-out" && i + 1 < args.size())
            o.stateOut = cwd.getChildFile (args[++i]);
        else
            return "unknown or incomplete option " + a;
    }

    // Text that is no number reads as 0, so "--block abc" is refused here too.
    if (o.blockSize < 1 || o.blockSize > 65536)
        return "block size must be 1 to 65536";
    // Done after the loop, so that --prepare and --block may come in either order.
    if (o.preparedSize == 0)
        o.preparedSize = o.blockSize;
    if (o.preparedSize < 1 || o.preparedSize > 65536)
        return "prepared size must be 1 to 65536";

    return {};
}

/** Reads the input and the optional sidechain; returns an error text, empty on success. */
juce::String readRenderInputs (const RenderOptions& o, host::AudioFile& input, host::AudioFile& sidechain)
{
    juce::String error;

    if (! host::readAudioFile (o.inFile, input, error))
        return error;
    if (input.audio.getNumChannels() > 2)
        return "only mono and stereo files can be rendered";
    // Leaves sidechain as it was constructed. runRender() passes its channel count on, and a count
    // of 0 makes configurePlugin() disable the sidechain bus.
    if (o.sidechainFile == juce::File())
        return {};

    if (! host::readAudioFile (o.sidechainFile, sidechain, error))
        return error;
    if (sidechain.audio.getNumChannels() > 2)
        return "the sidechain must be mono or stereo";
    // Input and sidechain are read sample by sample at the same position and nothing resamples, so
    // differing rates would drift apart. Differing lengths are fine: renderBlocks() fills up with
    // silence.
    if (! juce::approximatelyEqual (sidechain.sampleRate, input.sampleRate))
        return "the sidechain's sample rate differs from the input's";

    return {};
}

/** The --set assignments; returns an error text, empty on success. */
juce::String applySets (host::HostedPlugin& hosted, const juce::StringArray& sets)
{
    // Stops at the first assignment that fails; those before it stay applied. The order matters if
    // a name is given twice, as the last value wins.
    juce::String error;

    for (const auto& assignment : sets)
    {
        juce::String name, text;
        if (! splitAssignment (assignment, name, text))
            return "--set wants NAME=TEXT, got " + assignment;
        if (! hosted.setParameterText (name, text, error))
            return error;
    }

    return {};
}

/** Layout, state, preset and parameters as a host session would set them before playing, and
    the timed changes in order; returns an error text, empty on success. */
juce::String configurePlugin (host::HostedPlugin& hosted, const RenderOptions& o, int channels, int scChannels, double sampleRate, std::vector<ParameterEvent>& events)
{
    // One channel gives mono, two give stereo; the input checks let no more through.
    const auto mainSet = juce::AudioChannelSet::canonicalChannelSet (channels);
    const auto sidechainSet = scChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (scChannels)
                                             : juce::AudioChannelSet::disabled();

    // Comes first, while the plug-in is not yet prepared, because preparing relies on the final
    // buses.
    if (! hosted.setLayout (mainSet, sidechainSet))
        return "the plug-in refuses main " + layoutName (mainSet) + " with sidechain " + layoutName (sidechainSet);

    // Each step can overwrite what the one before it set: a preset replaces values from the state
    // file, and --set has the last word.
    juce::String error;
    if (o.stateIn != juce::File() && ! host::restoreState (hosted, o.stateIn, error))
        return error;
    if (o.presetName.isNotEmpty() && ! host::applyPreset (hosted, o.presetName, error))
        return error;

    if (const auto problem = applySets (hosted, o.sets); problem.isNotEmpty())
        return problem;

    // Saved before the timed changes are even read, so the file holds the starting values and not
    // those reached during the render.
    if (o.stateOut != juce::File() && ! host::saveState (hosted, o.stateOut, error))
        return error;

    for (const auto& [seconds, assignment] : o.timedSets)
    {
        ParameterEvent e;
        // The name is looked up now because renderBlocks() does not look at errors; a typing
        // mistake thus fails before the render starts.
        if (! splitAssignment (assignment, e.name, e.text) || hosted.findParameter (e.name) == nullptr)
            return "--at wants SECONDS NAME=TEXT with a known name, got " + assignment;
        // 0.5 s at 48 kHz becomes sample 24000. A negative time becomes 0 and applies before the
        // first block.
        e.sample = juce::jmax (0, juce::roundToInt (seconds * sampleRate));
        events.push_back (e);
    }

    for (auto seconds : o.resets)
        events.push_back ({ juce::jmax (0, juce::roundToInt (seconds * sampleRate)), {}, {} });

    // A stable sort keeps events at the same sample in the order they were added: --at changes as
    // given on the command line, then the resets.
    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b)
                      { return a.sample < b.sample; });
    return {};
}

/** Plays the input (and sidechain) through the plug-in in blocks, splitting a block where a
    timed change falls; returns `totalLength` samples of output. */
juce::AudioBuffer<float> renderBlocks (host::HostedPlugin& hosted, const host::AudioFile& input, const host::AudioFile& sidechain, const std::vector<ParameterEvent>& events, int blockSize, int preparedSize, int totalLength)
{
    auto& plugin = hosted.instance();
    const auto channels = input.audio.getNumChannels();
    const auto inputLength = input.audio.getNumSamples();
    const auto scChannels = sidechain.audio.getNumChannels();
    // Input and output share one buffer, so it needs the channels of the wider side, sidechain
    // included.
    const auto bufferChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

    juce::AudioBuffer<float> block (bufferChannels, blockSize);
    juce::AudioBuffer<float> output (channels, totalLength);
    juce::MidiBuffer midi;
    juce::String error;
    size_t nextEvent = 0;

    // No step in the loop head: a block's length varies, so pos advances at the end by what was
    // really processed.
    for (int pos = 0; pos < totalLength;)
    {
        // Applies whatever is due at this position, which may be several events. Those at or
        // beyond totalLength are not reached.
        while (nextEvent < events.size() && events[nextEvent].sample <= pos)
        {
            if (const auto& e = events[nextEvent++]; e.name.isNotEmpty())
            {
                // The error can be ignored, as configurePlugin() has already found this name.
                hosted.setParameterText (e.name, e.text, error);
            }
            else
            {
                // What a host's reset reaches the plug-in as: deactivated and activated again.
                plugin.reset();
                plugin.releaseResources();
                // Announces the same size as the first prepare, not the size of the blocks that
                // follow.
                plugin.prepareToPlay (plugin.getSampleRate(), preparedSize);
            }
        }

        // Events up to pos are used up by now, so the next one lies ahead and n is at least 1.
        // With blocks of 512 and an event at 24000, the block at 23552 is cut to 448 samples; the
        // next starts at 24000 and is full length again.
        auto n = juce::jmin (blockSize, totalLength - pos);
        if (nextEvent < events.size())
            n = juce::jmin (n, events[nextEvent].sample - pos);

        // The last argument avoids a reallocation when the block shrinks, and the old content need
        // not be kept.
        block.setSize (bufferChannels, n, false, false, true);
        // The buffer holds the last output. Clearing it also gives silence past the end of the
        // input or the sidechain, where the copies below are cut short or skipped.
        block.clear();

        for (int ch = 0; ch < channels; ++ch)
            if (pos < inputLength)
                block.copyFrom (ch, 0, input.audio, ch, pos, juce::jmin (n, inputLength - pos));

        // The sidechain bus follows the main bus in the buffer: with a stereo main input it starts
        // at channel 2.
        for (int ch = 0; ch < scChannels; ++ch)
            if (pos < sidechain.audio.getNumSamples())
                block.copyFrom (channels + ch, 0, sidechain.audio, ch, pos, juce::jmin (n, sidechain.audio.getNumSamples() - pos));

        plugin.processBlock (block, midi);

        // Takes the main output's channels, which come first; further output channels are not
        // kept.
        for (int ch = 0; ch < channels; ++ch)
            output.copyFrom (ch, pos, block, ch, 0, n);

        pos += n;
    }

    return output;
}

int runRender (const juce::StringArray& args)
{
    if (args.size() < 3)
        return usage(), 2;

    // The steps below depend on each other: the input's rate is needed to load the plug-in, and
    // its channel count to choose the layout.
    RenderOptions o;
    host::AudioFile input, sidechain;
    std::vector<ParameterEvent> events;

    if (const auto problem = parseRenderOptions (args, o); problem.isNotEmpty())
        return fail (problem);
    if (const auto problem = readRenderInputs (o, input, sidechain); problem.isNotEmpty())
        return fail (problem);

    juce::String error;
    // Loaded with the announced size, so that creation and both prepares agree.
    auto hosted = host::HostedPlugin::load (o.bundle, input.sampleRate, o.preparedSize, error);
    if (hosted == nullptr)
        return fail (error);

    const auto channels = input.audio.getNumChannels();
    if (const auto problem = configurePlugin (*hosted, o, channels, sidechain.audio.getNumChannels(), input.sampleRate, events);
        problem.isNotEmpty())
        return fail (problem);

    auto& plugin = hosted->instance();
    plugin.setRateAndBufferSizeDetails (input.sampleRate, o.preparedSize);
    // The layout and the values are set by now; this is the first time the plug-in is activated.
    plugin.prepareToPlay (input.sampleRate, o.preparedSize);
    std::cout << "latency at prepare: " << plugin.getLatencySamples() << " samples\n";
    // The figure read at the first prepare is printed as it is (a VST3 host reads the latency
    // before it activates the plug-in); the render uses the settled one. An LV2 plug-in reports
    // it through a port it writes while processing, so one block of silence comes first; JUCE's
    // LV2 host makes a fresh instance (with the state) on the second prepare. That host also takes
    // its control ports' values afresh from the instance it makes on the first prepare, so the
    // parameters are set again before that block.
    if (hosted->description().pluginFormatName == "LV2")
    {
        // The result is not needed, since the same assignments went through in configurePlugin().
        applySets (*hosted, o.sets);
        processSilence (plugin, o.preparedSize);
    }
    // Done for VST3 as well, so that both formats start the render from a fresh activation and the
    // latency below is read after it.
    plugin.releaseResources();
    plugin.prepareToPlay (input.sampleRate, o.preparedSize);

    const auto latency = plugin.getLatencySamples();
    std::cout << "latency: " << latency << " samples\n";

    const auto inputLength = input.audio.getNumSamples();
    // The output lags by the latency, so with --compensate the render runs on by that much: 48000
    // input samples and a latency of 480 make 48480, the extra ones fed with silence.
    auto output = renderBlocks (*hosted, input, sidechain, events, o.blockSize, o.preparedSize, inputLength + (o.compensate ? latency : 0));
    plugin.releaseResources();

    if (o.compensate && latency > 0)
    {
        // Drops the first latency samples, which leaves exactly inputLength: samples 480 to 48479
        // in the example above. Output and input then line up, as gain-stats requires.
        juce::AudioBuffer<float> trimmed (channels, inputLength);
        for (int ch = 0; ch < channels; ++ch)
            trimmed.copyFrom (ch, 0, output, ch, latency, inputLength);
        output = std::move (trimmed);
    }

    if (! host::writeFloatWav (o.outFile, output, input.sampleRate, error))
        return fail (error);

    std::cout << "input:  " << o.inFile.getFullPathName() << " (" << levelsText (host::measureLevels (input.audio)) << ")\n"
              << "output: " << o.outFile.getFullPathName() << " (" << levelsText (host::measureLevels (output)) << ")\n";
    return 0;
}

//==============================================================================
int runDemoSignal (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage(), 2;

    // Eight seconds at 48 kHz unless the options say otherwise.
    double seconds = 8.0, rate = 48000.0;

    for (int i = 1; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--seconds")
            seconds = args[i + 1].getDoubleValue();
        else if (args[i] == "--rate")
            rate = args[i + 1].getDoubleValue();
        else
            return fail ("unknown option " + args[i]);
    }

    // At the upper limits the signal has 600 * 384000 = 230,400,000 samples per channel, which
    // still fits an int.
    if (seconds <= 0.0 || seconds > 600.0 || rate < 8000.0 || rate > 384000.0)
        return fail ("seconds must be in (0, 600] and the rate in [8000, 384000]");

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    juce::String error;

    if (! host::writeFloatWav (file, host::makeDemoSignal (rate, seconds), rate, error))
        return fail (error);

    std::cout << "wrote " << file.getFullPathName() << "\n";
    return 0;
}

int runLevels (const juce::StringArray& args)
{
    if (args.size() != 1)
        return usage(), 2;

    host::AudioFile file;
    juce::String error;

    if (! host::readAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]), file, error))
        return fail (error);

    std::cout << levelsText (host::measureLevels (file.audio)) << "\n";
    return 0;
}
//==============================================================================
// Output level minus input level over short RMS windows (the render must be latency
// compensated); windows whose input is below -60 dBFS are left out.
int runGainStats (const juce::StringArray& args)
{
    // Either two files, or two files followed by --window and its value; the option has no other
    // place.
    if (args.size() != 2 && ! (args.size() == 4 && args[2] == "--window"))
        return usage(), 2;

    const auto windowMs = args.size() == 4 ? args[3].getDoubleValue() : 10.0;
    host::AudioFile in, out;
    juce::String error;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (! host::readAudioFile (cwd.getChildFile (args[0]), in, error) || ! host::readAudioFile (cwd.getChildFile (args[1]), out, error))
        return fail (error);
    if (windowMs <= 0.0)
        return fail ("--window wants a positive number of milliseconds");

    // 10 ms at 48 kHz is 480 samples. At least one sample, so that a tiny window cannot make the
    // loop below stand still.
    const auto window = juce::jmax (1, juce::roundToInt (windowMs * 0.001 * in.sampleRate));
    // Compares what both files have in common, so a longer tail or an extra channel in one of them
    // does not count.
    const auto length = juce::jmin (in.audio.getNumSamples(), out.audio.getNumSamples());
    const auto channels = juce::jmin (in.audio.getNumChannels(), out.audio.getNumChannels());
    std::vector<double> changes;

    // Windows do not overlap, and an incomplete one at the end is left out.
    for (int start = 0; start + window <= length; start += window)
    {
        // The squares of all compared channels go into one sum, so a window gives one figure
        // however many channels there are.
        double inSum = 0.0, outSum = 0.0;
        for (int ch = 0; ch < channels; ++ch)
            for (int i = start; i < start + window; ++i)
            {
                inSum += juce::square ((double) in.audio.getSample (ch, i));
                outSum += juce::square ((double) out.audio.getSample (ch, i));
            }

        // The sum is a power, hence the factor 10: an RMS of 0.5 gives -6.02 dB. The tiny addend
        // keeps the logarithm finite for digital silence, which comes out at -300 dB.
        const auto inDb = 10.0 * std::log10 (inSum / (window * channels) + 1e-30);
        const auto outDb = 10.0 * std::log10 (outSum / (window * channels) + 1e-30);
        // The test is on the input alone, so a window that the plug-in mutes still counts, as a
        // very large reduction.
        if (inDb > -60.0)
            changes.push_back (outDb - inDb);
    }

    // The mean, the median and both ends below need at least one value.
    if (changes.empty())
        return fail ("no window above -60 dBFS");

    // Sorted once for three results: the ends are minimum and maximum, and the element at half the
    // size is the median, the upper of the two middle ones for an even count.
    std::sort (changes.begin(), changes.end());
    double sum = 0.0;
    for (auto c : changes)
        sum += c;

    std::cout << "gain change: mean " << juce::String (sum / (double) changes.size(), 2) << " dB, median "
              << juce::String (changes[changes.size() / 2], 2) << " dB, min " << juce::String (changes.front(), 2)
              << " dB, max " << juce::String (changes.back(), 2) << " dB over " << changes.size() << " windows\n";
    return 0;
}
//==============================================================================
// How far two renders are apart: the level of their difference, so "-100 dBFS" reads as equal to
// within a hundred decibels below full scale.
int runDifference (const juce::StringArray& args)
{
    if (args.size() != 2)
        return usage(), 2;

    host::AudioFile a, b;
    juce::String error;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (! host::readAudioFile (cwd.getChildFile (args[0]), a, error) || ! host::readAudioFile (cwd.getChildFile (args[1]), b, error))
        return fail (error);
    // Samples are subtracted position by position, so the files must match in shape. The rate is
    // compared as a floating-point value with a tolerance.
    if (! juce::approximatelyEqual (a.sampleRate, b.sampleRate) || a.audio.getNumChannels() != b.audio.getNumChannels()
        || a.audio.getNumSamples() != b.audio.getNumSamples())
        return fail ("the files differ in rate, channels or length");

    // Works on a copy of A and adds B with a gain of -1, so A and B stay as read. Identical files
    // leave pure zeros.
    auto difference = a.audio;
    for (int ch = 0; ch < difference.getNumChannels(); ++ch)
        difference.addFrom (ch, 0, b.audio, ch, 0, difference.getNumSamples(), -1.0f);

    std::cout << "difference: " << levelsText (host::measureLevels (difference)) << "\n";
    return 0;
}

//==============================================================================
#if JUCE_LINUX
// Without a window manager (a bare Xvfb) the protocol atoms do not exist yet, and JUCE's window
// set-up then fails with BadAtom. Interning them first makes a plain X server enough. The
// connection stays open: a bare server resets, forgetting the atoms, when its last client leaves.
void internWindowManagerAtoms()
{
    // The library stays loaded with the connection.
    static juce::DynamicLibrary x11;

    // Opened at run time, so the program does not link to X itself. If the library is absent,
    // nothing is prepared and JUCE goes on alone.
    if (! x11.open ("libX11.so.6"))
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    // The function types are spelled out above because no X header is included; they have to match
    // the library's C signatures.
    auto open = (OpenDisplay) x11.getFunction ("XOpenDisplay");
    auto intern = (InternAtom) x11.getFunction ("XInternAtom");

    if (open == nullptr || intern == nullptr)
        return;

    // A null name means the display in the DISPLAY variable. Without a server the result is null
    // and the step is skipped.
    if (auto* display = open (nullptr))
    {
        // The 0 asks the server to create an atom that does not exist yet; the returned number is
        // not needed.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE" })
            intern (display, name, 0);
    }
}
#endif

//==============================================================================
/** "WxH" (or "W x H") as two positive integers. */
bool parseSize (const juce::String& text, int& width, int& height)
{
    // "820 X 600" becomes "820x600" before it is split.
    const auto lower = text.toLowerCase().removeCharacters (" ");
    const auto w = lower.upToFirstOccurrenceOf ("x", false, false);
    const auto h = lower.fromFirstOccurrenceOf ("x", false, false);

    // Six digits at most keep the values well inside an int. A second "x" fails the digit test, as
    // it stays in the height.
    if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.length() > 6 || h.length() > 6)
        return false;

    width = w.getIntValue();
    height = h.getIntValue();
    // Also catches an empty side: "820" or "820x" has no height, which reads as 0.
    return width > 0 && height > 0;
}

juce::String sizeText (juce::Rectangle<int> r) { return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight()); }

/** The interface scale the plug-in keeps in its saved state; false if the state is unreadable. */
bool savedUiScale (const host::HostedPlugin& hosted, juce::String& scale)
{
    const auto state = hosted.pluginState();

    if (state == nullptr)
        return false;

    // A readable state without the attribute is no failure: it gives the text "not saved" and
    // still returns true.
    scale = state->hasAttribute ("uiScale") ? state->getStringAttribute ("uiScale") : juce::String ("not saved");
    return true;
}

int runEditor (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage(), 2;

    // The whole command line is read before the plug-in is loaded, so a bad size fails without
    // opening a window.
    std::vector<std::pair<int, int>> requests;

    for (int i = 1; i < args.size(); i += 2)
    {
        int width = 0, height = 0;

        if (args[i] != "--resize" || i + 1 >= args.size())
            return usage(), 2;
        if (! parseSize (args[i + 1], width, height))
            return fail ("--resize wants a size as WIDTHxHEIGHT, not \"" + args[i + 1] + "\"");

        requests.emplace_back (width, height);
    }

    juce::String error;
    auto hosted = loadBundle (args[0], error);
    if (hosted == nullptr)
        return fail (error);

    auto editor = host::HostedEditor::open (hosted->instance(), error);
    if (editor == nullptr)
        return fail (error);

    std::cout << "editor: " << sizeText (editor->size()) << "\n";
    std::cout << "resizable: " << yesNo (editor->viewCanResize()) << "\n";

    for (const auto& [width, height] : requests)
    {
        // The size may differ from the request, as the plug-in can limit it; both are printed.
        const auto settled = editor->requestSize (width, height);
        std::cout << "resized: " << sizeText (settled) << " (asked " << width << " x " << height << ")\n";
        juce::String scale;
        // Read after each request, so the line shows the scale that belongs to this size.
        if (! savedUiScale (*hosted, scale))
            return fail ("the plug-in's saved state is unreadable");

        std::cout << "uiScale: " << scale << "\n";
    }

    // Closed here explicitly, so that the next line is printed after the editor is really gone.
    // The plug-in follows on return.
    editor.reset();
    std::cout << "closed: yes\n";
    return 0;
}
int runLive (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage(), 2;

    host::LiveOptions options;
    // A name that is not in this map fails the --signal test below and ends in the usage text.
    const std::map<juce::String, host::LiveSignal> signals { { "none", host::LiveSignal::none },
                                                             { "silence", host::LiveSignal::silence },
                                                             { "demo", host::LiveSignal::demo },
                                                             { "tone", host::LiveSignal::tone } };
    // Steps by two for pairs of option and value. An option without a value takes one back: at i =
    // 3 it goes to 2, and the loop moves on to 4.
    for (int i = 1; i < args.size(); i += 2)
    {
        if (args[i] == "--dpi-aware") // taken before any window exists (main)
        {
            --i;
            continue;
        }
        if (args[i] == "--resize-sweep" || args[i] == "--blank-window")
        {
            (args[i] == "--resize-sweep" ? options.resizeSweep : options.blankWindow) = true;
            --i;
            continue;
        }
        if (i + 1 >= args.size())
            return usage(), 2;

        // Built for each option, though the file options alone use it; the others read the raw
        // text. Numbers are clamped rather than refused: --scale 5 becomes 3.
        const auto value = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);
        if (args[i] == "--stop-file")
            options.stopFile = value;
        else if (args[i] == "--picture")
            options.picture = value;
        else if (args[i] == "--ready-file")
            options.readyFile = value;
        else if (args[i] == "--values-file")
            options.valuesFile = value;
        else if (args[i] == "--timeout")
            options.timeoutSeconds = juce::jlimit (1.0, 3600.0, args[i + 1].getDoubleValue());
        else if (args[i] == "--signal" && signals.count (args[i + 1]) > 0)
            options.signal = signals.at (args[i + 1]);
        else if (args[i] == "--scale")
            options.scale = juce::jlimit (0.6, 3.0, args[i + 1].getDoubleValue());
        else if (args[i] == "--set")
            options.settings.add (args[i + 1]);
        else if (args[i] == "--measure")
            options.measureSeconds = juce::jlimit (0.0, 3600.0, args[i + 1].getDoubleValue());
        else
            return usage(), 2;
    }

    // Without a stop file or a measurement the session could end by its timeout alone, which
    // counts as an error.
    if (options.stopFile == juce::File() && options.measureSeconds <= 0.0 && ! options.resizeSweep && ! options.blankWindow)
        return fail ("live wants --stop-file FILE");

    juce::String error;
    auto hosted = loadBundle (args[0], error);
    if (hosted == nullptr)
        return fail (error);

    return host::runLiveSession (*hosted, options);
}
} // namespace

int main (int argc, char* argv[])
{
#if JUCE_LINUX
    // Done before JUCE starts up, and for the two commands that open a window. It looks at argv
    // because args is filled later.
    if (argc > 1 && (juce::String (argv[1]) == "editor" || juce::String (argv[1]) == "live"))
        internWindowManagerAtoms();
#endif

    juce::StringArray args;
    // argv[0], the program's name, is left out. The arguments are taken as UTF-8, so names and
    // paths beyond ASCII survive.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // Has to come before JUCE is initialised and a window exists, so the option is looked for here
    // and merely skipped in runLive().
    if (args.size() > 1 && args[0] == "live" && args.contains ("--dpi-aware") && ! host::makeProcessDpiAware())
        return fail ("--dpi-aware: this system cannot make the process DPI-aware (Windows only)");

    // Lives until main returns, so the plug-ins and windows that the commands create are destroyed
    // while JUCE is still up.
    juce::ScopedJuceInitialiser_GUI juce;

    if (args.isEmpty())
        return usage(), 2;

    // A copy, since the next line removes the element; the commands then see their own arguments
    // from index 0.
    const auto command = args[0];
    args.remove (0);

    if (host::isPictureCommand (command))
    {
        const auto status = host::runPictureCommand (command, args);
        // These commands report a wrong command line as 2 without printing the usage themselves,
        // so it is added here.
        return status == 2 ? (usage(), 2) : status;
    }

    if (command == "info")
        return runInfo (args);
    if (command == "presets")
        return runPresets (args);
    if (command == "render")
        return runRender (args);
    if (command == "demo-signal")
        return runDemoSignal (args);
    if (command == "gain-stats")
        return runGainStats (args);
    if (command == "difference")
        return runDifference (args);
    if (command == "levels")
        return runLevels (args);
    if (command == "editor")
        return runEditor (args);
    if (command == "live")
        return runLive (args);
    if (command == "chain")
        return host::runChain (args);

    // Reached when no command matched.
    usage();
    return 2;
}
