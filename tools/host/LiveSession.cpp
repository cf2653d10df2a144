#include "LiveSession.h"

#include "DemoSignal.h"
#include "HostedEditor.h"
#include "ScreenPicture.h"

#include <iostream>

namespace host
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double loopSeconds = 8.0;
    constexpr int pollMs = 50;

    /** Feeds the looped demo signal through the plug-in block by block at the pace of a sound card. */
    class AudioPlayer : private juce::Thread
    {
    public:
        explicit AudioPlayer (juce::AudioPluginInstance& p)
            : juce::Thread ("live audio"), plugin (p), signal (makeDemoSignal (sampleRate, loopSeconds))
        {
            plugin.prepareToPlay (sampleRate, blockSize);
            buffer.setSize (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 2), blockSize);
            startThread (juce::Thread::Priority::high);
        }

        ~AudioPlayer() override
        {
            stopThread (2000);
            plugin.releaseResources();
        }

        int64_t blocksPlayed() const { return played.load(); }

    private:
        void run() override
        {
            const auto blockMs = 1000.0 * blockSize / sampleRate;
            auto next = juce::Time::getMillisecondCounterHiRes();
            int position = 0;

            while (! threadShouldExit())
            {
                fill (position);
                position = (position + blockSize) % (signal.getNumSamples() - blockSize);
                plugin.processBlock (buffer, midi);
                ++played;

                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        }

        void fill (int position)
        {
            buffer.clear();
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal, ch % signal.getNumChannels(), position, blockSize);
        }

        juce::AudioPluginInstance& plugin;
        juce::AudioBuffer<float> signal, buffer;
        juce::MidiBuffer midi;
        std::atomic<int64_t> played { 0 };
    };

    void printParameters (juce::AudioPluginInstance& plugin)
    {
        for (auto* p : plugin.getParameters())
            std::cout << "param: " << p->getName (64) << " = " << p->getCurrentValueAsText() << "\n";
    }
} // namespace

int runLiveSession (HostedPlugin& hosted, const LiveOptions& options)
{
    auto& plugin = hosted.instance();
    AudioPlayer player (plugin);

    juce::String error;
    auto editor = HostedEditor::open (plugin, error);
    if (editor == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    const auto bounds = editor->screenBounds();
    const auto place = "window: " + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                       + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight());
    std::cout << "editor created in: " << juce::String (editor->creationMilliseconds(), 1) << " ms\n"
              << place << "\nready" << std::endl;
    if (options.readyFile != juce::File() && ! options.readyFile.replaceWithText (place + "\n"))
    {
        std::cerr << "error: could not write " << options.readyFile.getFullPathName() << "\n";
        return 1;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + options.timeoutSeconds * 1000.0;
    while (! options.stopFile.existsAsFile() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (pollMs);

    const auto timedOut = ! options.stopFile.existsAsFile();
    std::cout << "blocks: " << player.blocksPlayed() << "\n";

    if (options.picture != juce::File())
    {
        const auto picture = captureScreenArea (editor->screenBounds());
        options.picture.deleteFile();
        juce::FileOutputStream out (options.picture);
        if (! picture.isValid() || ! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, out))
        {
            std::cerr << "error: could not save the window's picture to " << options.picture.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "picture: " << options.picture.getFullPathName() << "\n";
    }

    printParameters (plugin);
    if (auto state = hosted.pluginState())
        std::cout << "scPlateOpen: " << state->getStringAttribute ("scPlateOpen", "not saved") << "\n";

    editor.reset();
    if (timedOut)
    {
        std::cerr << "error: timed out before the stop file appeared\n";
        return 1;
    }
    return 0;
}
} // namespace host
