/*
 * Starts the host program as a child process under a time limit, and carries audio between buffers
 * and WAV files for the tests that drive it. The calling thread blocks on the child's output while
 * a second thread waits on an event and kills the child if the event doesn't come in time. The
 * temporary folder ties the lifetime of its files to an object.
 */
#include "integration/HostRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <thread>

namespace testing_host
{
HostResult runHost (const juce::StringArray& args, int timeoutMs)
{
    juce::StringArray command;
    command.add (CORVEL_HOST_PATH);
    command.addArray (args);

    juce::ChildProcess process;
    HostResult result;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    if (! process.start (command))
    {
        // exitCode stays -1 and timedOut stays false, so this message is what sets a failed launch
        // apart from a timeout.
        result.output = "could not start " + command[0];
        return result;
    }

    // Reading the output waits for the program to end; killing a stuck one ends the read.
    juce::WaitableEvent finished;
    std::atomic<bool> killed { false };
    std::thread watchdog ([&]
                          {
                              if (! finished.wait (timeoutMs))
                              {
                                  killed = true;
                                  process.kill();
                              } });

    result.output = process.readAllProcessOutput();
    const auto ended = process.waitForProcessToFinish (timeoutMs);
    // Signalled only once the child has ended or the wait has given up. The join must come before
    // the return, as the thread refers to locals of this call.
    finished.signal();
    watchdog.join();

    result.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    result.timedOut = killed || ! ended;

    if (! result.timedOut)
        result.exitCode = static_cast<int> (process.getExitCode());

    return result;
}

juce::File bundlePath()
{
    return juce::File (CORVEL_VST3_PATH);
}

TempFolder::TempFolder()
    : folder (juce::File::createTempFile ("corvel-test"))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // An output stream opened on an existing file starts at its end, so old contents have to go
    // first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
    if (writer != nullptr)
    {
        // A writer that was created owns the stream; without the release it would be deleted
        // twice.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::WavAudioFormat wav;
    // Passing true makes a failed open delete the stream, whose ownership was released just
    // before.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;

    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}
} // namespace testing_host
