// corvel-snapshot: builds the processor and its editor from the shared code, lets the editor
// settle at the requested size and writes a PNG of it. Run under Xvfb on a machine without a display.

#include "vise/ViseProcessor.h"
#include "vise/ui/ViseEditor.h"

#include <iostream>
#include <memory>

namespace
{
int usage()
{
    std::cout << "usage: corvel-snapshot OUT.png [--scale F] [--size WxH] [--finish purple|black] [--set NAME=TEXT]...\n"
                 "  --scale F   interface size factor (0.6 to 3)\n"
                 "  --size WxH  a window size imposed by the host (the editor repairs its aspect)\n"
                 "  --finish    the plates' material (saved in the state as basaltFinish)\n"
                 "  --set       a parameter by name or id, from its value text\n";
    return 2;
}

int fail (const juce::String& message)
{
    std::cerr << "corvel-snapshot: " << message << std::endl;
    return 1;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == name || ranged->getName (256).equalsIgnoreCase (name))
                return ranged;

    return nullptr;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.isEmpty() || args[0].startsWith ("-"))
        return usage();

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    float scale = 0.0f;
    int width = 0, height = 0;
    juce::StringArray sets;
    int finish = 1; // purple, the default

    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--scale" && i + 1 < args.size())
            scale = args[++i].getFloatValue();
        else if (args[i] == "--size" && i + 1 < args.size())
        {
            const auto wh = args[++i];
            width = wh.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            height = wh.fromFirstOccurrenceOf ("x", false, true).getIntValue();

            if (width <= 0 || height <= 0)
                return fail ("bad size " + wh);
        }
        else if (args[i] == "--finish" && i + 1 < args.size())
        {
            const auto name = args[++i];
            if (name != "purple" && name != "black")
                return fail ("--finish is purple or black, not " + name);
            finish = name == "purple" ? 1 : 0;
        }
        else if (args[i] == "--set" && i + 1 < args.size())
            sets.add (args[++i]);
        else
            return usage();
    }

    vise::ViseProcessor processor;
    processor.apvts.state.setProperty ("basaltFinish", finish, nullptr);

    for (const auto& set : sets)
    {
        const auto name = set.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = set.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (processor, name);

        if (parameter == nullptr || ! set.contains ("="))
            return fail ("unknown parameter in " + set);

        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* frame = dynamic_cast<tarrow::TarrowEditor*> (editor.get());

    if (frame == nullptr)
        return fail ("the processor did not create its editor");

    if (scale > 0.0f)
        frame->setInterfaceSize (scale);

    if (width > 0)
        frame->setSize (width, height);

    // Settle as the timer would: aspect repairs take a step each.
    for (int i = 0; i < 4; ++i)
        frame->settle();

    const auto image = frame->createComponentSnapshot (frame->getLocalBounds(), true, 1.0f);
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return fail ("could not write " + out.getFullPathName());

    std::cout << "wrote " << out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    editor.reset();
    return 0;
}
