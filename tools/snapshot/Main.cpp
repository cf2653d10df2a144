// corvel-snapshot: builds the processor and its editor from the shared code, lets the editor
// settle at the requested size and writes a PNG of it. Run under Xvfb on a machine without a display.

#include "vise/ViseProcessor.h"
#include "vise/ui/ViseEditor.h"

#include "../host/DemoSignal.h"

#include <iostream>
#include <memory>

namespace
{
// 48000 / 60 gives a whole 800 samples per display frame; a rate that does not divide evenly would
// be truncated in play().
constexpr double playRate = 48000.0;
constexpr int playBlock = 512;
constexpr double framesPerSecond = 60.0;
constexpr double maxPlaySeconds = 60.0;

struct Options
{
    juce::File out;
    // Zero in scale, width, height or playSeconds means not asked for, and main skips that step.
    float scale = 0.0f;
    int width = 0, height = 0;
    int finish = 1; // purple, the default
    bool advanced = false, browser = false;
    double playSeconds = 0.0;
    juce::StringArray sets;
};

int usage()
{
    std::cout << "usage: corvel-snapshot OUT.png [--scale F] [--size WxH] [--finish purple|black] [--advanced] [--browser]\n"
                 "                       [--play SECONDS] [--set NAME=TEXT]...\n"
                 "  --scale F       interface size factor (0.6 to 3)\n"
                 "  --size WxH      a window size imposed by the host (the editor repairs its aspect)\n"
                 "  --finish        the plates' material (saved in the state as basaltFinish)\n"
                 "  --advanced      the advanced plate open\n"
                 "  --browser       the preset browser open\n"
                 "  --play SECONDS  the demo signal played through the processor first, the display\n"
                 "                  running at 60 frames a second, so the history shows it\n"
                 "  --set           a parameter by name or id, from its value text\n";
    return 2;
}

int fail (const juce::String& message)
{
    std::cerr << "corvel-snapshot: " << message << std::endl;
    return 1;
}

// The id has to match exactly, the name in any letter case; the first parameter matching either
// wins. Null when none does.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == name || ranged->getName (256).equalsIgnoreCase (name))
                return ranged;

    return nullptr;
}

/** The options, or an error text. */
juce::String parse (const juce::StringArray& args, Options& options)
{
    // Needs at least one argument, which main checks; an absolute path replaces the working
    // directory.
    options.out = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);

    for (int i = 1; i < args.size(); ++i)
    {
        // An option that takes a value but comes last fails the tests below and ends as an unknown
        // option.
        const auto hasValue = i + 1 < args.size();

        if (args[i] == "--scale" && hasValue)
            options.scale = args[++i].getFloatValue();
        else if (args[i] == "--size" && hasValue)
        {
            const auto wh = args[++i];
            // "800x600" gives 800 and 600, and a capital X works as well. Without an x the height
            // reads as 0 and is refused.
            options.width = wh.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            options.height = wh.fromFirstOccurrenceOf ("x", false, true).getIntValue();

            if (options.width <= 0 || options.height <= 0)
                return "bad size " + wh;
        }
        else if (args[i] == "--finish" && hasValue)
        {
            const auto name = args[++i];
            if (name != "purple" && name != "black")
                return "--finish is purple or black, not " + name;
            options.finish = name == "purple" ? 1 : 0;
        }
        else if (args[i] == "--play" && hasValue)
        {
            options.playSeconds = args[++i].getDoubleValue();
            // Written as a negation so that NaN is refused too; text that is no number reads as 0
            // and is refused as well.
            if (! (options.playSeconds > 0.0 && options.playSeconds <= maxPlaySeconds))
                return "--play takes 0 to 60 seconds, not " + args[i];
        }
        else if (args[i] == "--advanced")
            options.advanced = true;
        else if (args[i] == "--browser")
            options.browser = true;
        else if (args[i] == "--set" && hasValue)
            options.sets.add (args[++i]);
        else
            return "unknown option " + args[i];
    }

    return {};
}

// Applies the NAME=TEXT pairs in order, so a later one for the same parameter wins. It stops at
// the first bad pair with an error text; an empty result means all were applied.
juce::String applySets (juce::AudioProcessor& processor, const juce::StringArray& sets)
{
    for (const auto& set : sets)
    {
        // Splits at the first equals sign only, so the value text may contain more of them.
        const auto name = set.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = set.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (processor, name);

        if (parameter == nullptr || ! set.contains ("="))
            return "unknown parameter in " + set;

        // getValueForText gives the normalised 0..1 value that setValueNotifyingHost expects, so
        // no range conversion is needed here.
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }

    return {};
}

/** The demo signal through the processor, one display frame of it at a time. */
void play (vise::ViseProcessor& processor, vise::ViseEditor& editor, double seconds)
{
    const auto signal = host::makeDemoSignal (playRate, seconds);
    // The layout and rate are set before prepareToPlay, and the input channel count is read
    // afterwards to size the block.
    processor.setPlayConfigDetails (2, 2, playRate, playBlock);
    processor.prepareToPlay (playRate, playBlock);

    // At least two channels, since the loop below copies a stereo signal; further input channels
    // are cleared and stay silent.
    juce::AudioBuffer<float> block (juce::jmax (2, processor.getTotalNumInputChannels()), playBlock);
    juce::MidiBuffer midi;
    const auto samplesPerFrame = static_cast<int> (playRate / framesPerSecond);

    for (int frameStart = 0; frameStart < signal.getNumSamples(); frameStart += samplesPerFrame)
    {
        const auto frameEnd = juce::jmin (signal.getNumSamples(), frameStart + samplesPerFrame);

        // An 800-sample frame goes through as blocks of 512 and 288, so no block exceeds the size
        // given to prepareToPlay.
        for (int start = frameStart; start < frameEnd; start += playBlock)
        {
            const auto n = juce::jmin (playBlock, frameEnd - start);
            block.setSize (block.getNumChannels(), n, false, false, true);
            block.clear();
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, signal, ch, start, n);
            processor.processBlock (block, midi);
        }

        // No message loop runs in main, so the display is moved on by hand, by 1/60 s after each
        // frame's audio.
        editor.getScreen().advanceFrame (1.0 / framesPerSecond);
        editor.getStrip().advanceFrame (static_cast<float> (1.0 / framesPerSecond));
    }

    processor.releaseResources();
}

bool writePng (const juce::Image& image, const juce::File& out)
{
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    // Declared first so that it is destroyed last, after the processor and editor that need JUCE
    // running.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.isEmpty() || args[0].startsWith ("-"))
        return usage();

    Options options;
    if (const auto problem = parse (args, options); problem.isNotEmpty())
    {
        fail (problem);
        return usage();
    }

    vise::ViseProcessor processor;
    // Set before the editor is created, so that it finds the values already in place.
    processor.apvts.state.setProperty ("basaltFinish", options.finish, nullptr);
    // As a project saved with the plate open reopens.
    processor.apvts.state.setProperty ("scPlateOpen", options.advanced, nullptr);

    if (const auto problem = applySets (processor, options.sets); problem.isNotEmpty())
        return fail (problem);

    // Declared after the processor, so an early return destroys the editor first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* frame = dynamic_cast<vise::ViseEditor*> (editor.get());

    if (frame == nullptr)
        return fail ("the processor did not create its editor");

    if (options.scale > 0.0f)
        frame->setInterfaceSize (options.scale);

    // Comes after the scale, so the imposed size acts on the already scaled editor; parse() has
    // made sure that both dimensions are positive.
    if (options.width > 0)
        frame->setSize (options.width, options.height);

    // Settle as the timer would: aspect repairs take a step each.
    for (int i = 0; i < 4; ++i)
        frame->settle();

    if (options.playSeconds > 0.0)
        play (processor, *frame, options.playSeconds);

    if (options.browser)
        frame->getHeader().showPresetBrowser ({});

    // Scale 1 gives one image pixel per component unit, whatever the display's own scale.
    const auto image = frame->createComponentSnapshot (frame->getLocalBounds(), true, 1.0f);

    if (! writePng (image, options.out))
        return fail ("could not write " + options.out.getFullPathName());

    std::cout << "wrote " << options.out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    editor.reset();
    return 0;
}
