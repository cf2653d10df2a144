/*
 * Runs a plug-in in real time with its editor open, and reports what a script or a person did to
 * it or what it cost in CPU. The settings go in first, then the audio thread starts, then the
 * editor opens and its place is announced. After that the session either takes its measurements or
 * polls until the stop file or the deadline comes, and ends with the picture and the values. The
 * audio thread calls processBlock while the message thread serves the editor; between themselves
 * the two share two atomics, the block count and the audio thread's CPU clock.
 */
#include "LiveSession.h"

#include "DemoSignal.h"
#include "HostedEditor.h"
#include "LiveMeasure.h"
#include "ScreenPicture.h"

#include <iostream>

namespace host
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double loopSeconds = 8.0;
    // The longest pause between two looks at the stop file and the values, apart from slow event
    // handlers.
    constexpr int pollMs = 50;
    constexpr double silenceGain = 1.0e-6; // -120 dB
    constexpr double toneHz = 1000.0;
    constexpr float toneLoud = 0.5f, toneQuiet = 0.0316f; // -6 and -30 dBFS
    constexpr int warmUpMs = 2000; // the editor's first frames and the history's backlog
    // At one 16 ms pump per step the sweep takes at least 640 ms.
    constexpr int sweepSteps = 40;
    constexpr int baseWidth = 820, baseHeight = 600; // the blank window stands in for an editor of this size
    constexpr int settleAfterSweepMs = 1000;

    juce::AudioBuffer<float> makeTone()
    {
        juce::AudioBuffer<float> out (2, (int) (loopSeconds * sampleRate));
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            // Whole seconds choose the level: 0.5 s falls in second 0 and is loud, 1.5 s in second
            // 1 and is quiet.
            const auto level = ((int) t) % 2 == 0 ? toneLoud : toneQuiet;
            const auto v = level * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * t);
            out.setSample (0, i, v);
            out.setSample (1, i, v);
        }
        return out;
    }

    juce::AudioBuffer<float> makeSignal (LiveSignal kind)
    {
        // LiveSignal::none does not get here, because runLiveSession() then makes no player.
        if (kind == LiveSignal::tone)
            return makeTone();

        auto demo = makeDemoSignal (sampleRate, loopSeconds);
        if (kind == LiveSignal::silence)
            demo.applyGain ((float) silenceGain);
        return demo;
    }

    /** Feeds the looped demo signal through the plug-in block by block at the pace of a sound card. */
    class AudioPlayer : private juce::Thread
    {
    public:
        AudioPlayer (juce::AudioPluginInstance& p, LiveSignal kind)
            : juce::Thread ("live audio"), plugin (p), signal (makeSignal (kind))
        {
            plugin.prepareToPlay (sampleRate, blockSize);
            // At least two channels, since fill() writes channels 0 and 1 whatever the plug-in's
            // layout is.
            buffer.setSize (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 2), blockSize);
            // Last, because run() uses the prepared plug-in and the sized buffer at once.
            startThread (juce::Thread::Priority::high);
        }

        ~AudioPlayer() override
        {
            // The thread has to be out of processBlock before the plug-in's resources are
            // released.
            stopThread (2000);
            plugin.releaseResources();
        }

        int64_t blocksPlayed() const { return played.load(); }
        /** The audio thread's own CPU clock after its latest block, in seconds. */
        const std::atomic<double>& cpuSeconds() const { return cpu; }

    private:
        void run() override
        {
            // 256 samples at 48 kHz last about 5.33 ms.
            const auto blockMs = 1000.0 * blockSize / sampleRate;
            auto next = juce::Time::getMillisecondCounterHiRes();
            int position = 0;

            while (! threadShouldExit())
            {
                fill (position);
                // Keeps a whole block inside the signal: 384000 - 256 = 383744, so the last start
                // is 383488 and the one after it wraps to 0.
                position = (position + blockSize) % (signal.getNumSamples() - blockSize);
                plugin.processBlock (buffer, midi);
                ++played;
                // Published from here because a thread's CPU clock can be read this way by that
                // thread alone.
                cpu = threadCpuSeconds();

                // The schedule advances by the exact block length, not from the time of waking, so
                // the part of a millisecond cut off the sleep does not add up. After a late block
                // the wait is negative and the next ones follow without a pause until the schedule
                // is met.
                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        }

        void fill (int position)
        {
            // The buffer still holds the plug-in's last output. Channels past the second, such as
            // a sidechain's, stay silent.
            buffer.clear();
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal, ch % signal.getNumChannels(), position, blockSize);
        }

        juce::AudioPluginInstance& plugin;
        juce::AudioBuffer<float> signal, buffer;
        juce::MidiBuffer midi;
        std::atomic<int64_t> played { 0 };
        std::atomic<double> cpu { 0.0 };
    };

    // Fine for waiting, but measurements take pumpBlocking instead, so that the loop's own polling
    // stays out of the figures.
    void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    bool applySettings (HostedPlugin& hosted, const juce::StringArray& settings)
    {
        for (const auto& assignment : settings)
        {
            juce::String error;
            // Splits at the first "=", so the text may contain further ones. Settings before a
            // failing one stay applied.
            const auto name = assignment.upToFirstOccurrenceOf ("=", false, false);
            if (! assignment.contains ("=") || ! hosted.setParameterText (name, assignment.fromFirstOccurrenceOf ("=", false, false), error))
            {
                std::cerr << "error: --set " << assignment << ": " << error << "\n";
                return false;
            }
        }
        return true;
    }

    void runMeasurements (HostedEditor& editor, const LiveOptions& options, const std::atomic<double>& audioCpu)
    {
        pump (warmUpMs);

        if (options.measureSeconds > 0.0)
            std::cout << measureCpu (options.measureSeconds, pumpBlocking, audioCpu).describe() << std::endl;

        if (options.resizeSweep)
        {
            // Taken once before the drag, as each step scales this size and not the one before it.
            const auto from = editor.size();
            const auto sweep = sweepResize (
                from.getWidth(), from.getHeight(), 1.0, 2.0, sweepSteps, [&] (int w, int h)
                { editor.setSize (w, h); },
                pumpBlocking);
            std::cout << sweep.describe() << "\n";
            // Shows whether the load falls back once the window stops changing.
            std::cout << "after the drag, " << measureCpu (settleAfterSweepMs * 0.001, pumpBlocking, audioCpu).describe() << std::endl;
        }
    }

    /** Every parameter's value text and the editor's saved properties, one per line. */
    juce::String valuesReport (HostedPlugin& hosted)
    {
        juce::String report;
        for (auto* p : hosted.instance().getParameters())
            report << "param: " << p->getName (64) << " = " << p->getCurrentValueAsText() << "\n";
        // Without a readable state the two property lines are left out; with one, a missing
        // property reads "not saved".
        if (auto state = hosted.pluginState())
        {
            report << "scPlateOpen: " << state->getStringAttribute ("scPlateOpen", "not saved") << "\n";
            report << "grRange: " << state->getStringAttribute ("grRange", "not saved") << "\n";
        }
        return report;
    }

    /** Keeps a file holding the latest values report, so that a test can wait for what its input
        did instead of sleeping. The file is replaced whole: a reader never sees half of one. */
    class ValuesFile
    {
    public:
        explicit ValuesFile (juce::File f) : file (std::move (f)) {}

        void update (HostedPlugin& hosted)
        {
            if (file == juce::File())
                return;
            const auto report = valuesReport (hosted);
            // Compared with the last report that reached the file, so an unchanged state costs no
            // write at each poll.
            if (report == written)
                return;
            // In the same folder, so that the move stays on one volume.
            const auto temporary = file.getSiblingFile (file.getFileName() + ".new");
            // written changes after both steps succeed, so a failed write is tried again at the
            // next poll.
            if (temporary.replaceWithText (report, false, false, "\n") && temporary.moveFileTo (file))
                written = report;
        }

    private:
        juce::File file;
        juce::String written;
    };
} // namespace

int runLiveSession (HostedPlugin& hosted, const LiveOptions& options)
{
    auto& plugin = hosted.instance();
    if (! applySettings (hosted, options.settings))
        return 1;

    // Stands in for the audio clock when nothing plays: it does not move, so the audio share comes
    // out as 0. Static, as measurements take it by reference.
    static const std::atomic<double> noAudio { 0.0 };
    // Declared before the editor, so that on an early return the editor is destroyed first and the
    // audio stops after it.
    std::unique_ptr<AudioPlayer> player;
    if (options.signal != LiveSignal::none)
        player = std::make_unique<AudioPlayer> (plugin, options.signal);

    if (options.blankWindow)
    {
        // The plug-in keeps playing here, which makes the figures comparable with those of its
        // editor. Without --measure the time is one second.
        const auto share = measureBlankWindow (juce::roundToInt (baseWidth * options.scale), juce::roundToInt (baseHeight * options.scale), juce::jmax (1.0, options.measureSeconds), warmUpMs, player != nullptr ? player->cpuSeconds() : noAudio);
        std::cout << "blank window, " << share.describe() << std::endl;
        return 0;
    }

    juce::String error;
    auto editor = HostedEditor::open (plugin, error);
    if (editor == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    if (options.scale != 1.0)
        editor->requestSize (juce::roundToInt (editor->size().getWidth() * options.scale), juce::roundToInt (editor->size().getHeight() * options.scale));

    // Read after the size request, so the announced place is that of the scaled window.
    const auto bounds = editor->screenBounds();
    const auto place = "window: " + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                       + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    std::cout << "editor created in: " << juce::String (editor->creationMilliseconds(), 1) << " ms\n"
              << "display scale: " << juce::String (display != nullptr ? display->scale : 1.0, 2) << "\n"
              << place << "\nready" << std::endl;
    if (options.readyFile != juce::File() && ! options.readyFile.replaceWithText (place + "\n"))
    {
        std::cerr << "error: could not write " << options.readyFile.getFullPathName() << "\n";
        return 1;
    }

    const auto measuring = options.measureSeconds > 0.0 || options.resizeSweep;
    if (measuring)
        runMeasurements (*editor, options, player != nullptr ? player->cpuSeconds() : noAudio);

    ValuesFile values (options.valuesFile);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + options.timeoutSeconds * 1000.0;
    // A measurement skips this loop altogether, so it needs no stop file and cannot time out.
    while (! measuring && ! options.stopFile.existsAsFile() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        values.update (hosted);
        pump (pollMs);
    }

    // Looks at the file again, so one that appears just at the deadline still counts. A timeout
    // does not cut the output short: picture and values follow before the status 1.
    const auto timedOut = ! measuring && ! options.stopFile.existsAsFile();
    std::cout << "blocks: " << (player != nullptr ? player->blocksPlayed() : 0) << "\n";

    if (options.picture != juce::File())
    {
        const auto picture = captureWindow (editor->window());
        // A FileOutputStream appends to an existing file, which would leave the old picture in
        // front.
        options.picture.deleteFile();
        juce::FileOutputStream out (options.picture);
        if (! picture.isValid() || ! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, out))
        {
            std::cerr << "error: could not save the window's picture to " << options.picture.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "picture: " << options.picture.getFullPathName() << "\n";
    }

    std::cout << valuesReport (hosted);

    // The editor must be gone before the plug-in it belongs to, and the picture above needed its
    // window.
    editor.reset();
    if (timedOut)
    {
        std::cerr << "error: timed out before the stop file appeared\n";
        return 1;
    }
    return 0;
}
} // namespace host
