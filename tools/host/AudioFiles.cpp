/*
 * Moves audio between disk and float buffers and measures how loud a buffer is. Reading fills the
 * caller's buffer and sample rate through JUCE's basic formats, and writing goes the other way.
 * Both return false with a message that carries the file's path.
 */
#include "AudioFiles.h"

namespace host
{
bool readAudioFile (const juce::File& file, AudioFile& result, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "cannot read audio from " + file.getFullPathName();
        return false;
    }

    // The buffer is sized with int, so a longer file would not survive the cast below. A length of
    // zero passes.
    if (reader->numChannels < 1 || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "unsupported audio file " + file.getFullPathName();
        return false;
    }

    const auto channels = static_cast<int> (reader->numChannels);
    const auto length = static_cast<int> (reader->lengthInSamples);
    result.audio.setSize (channels, length);
    result.sampleRate = reader->sampleRate;

    if (! reader->read (&result.audio, 0, length, 0, true, true))
    {
        error = "read error in " + file.getFullPathName();
        return false;
    }

    return true;
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    // A JUCE output stream on an existing file starts at its end, so the new WAV would otherwise
    // follow the old bytes.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + file.getFullPathName();
        return false;
    }

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "write error in " + file.getFullPathName();
        return false;
    }

    return true;
}

Levels measureLevels (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    double sumSquares = 0.0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto s = static_cast<double> (audio.getSample (ch, i));
            sumSquares += s * s;
        }
    }

    // One mean over the samples of all channels: two channels of 100 samples at 0.5 give 50 / 200,
    // an RMS of 0.5 or about -6 dB. An empty buffer skips the division and gets the -200 floor.
    const auto count = static_cast<double> (audio.getNumChannels()) * audio.getNumSamples();
    const auto rms = count > 0 ? std::sqrt (sumSquares / count) : 0.0;

    return { juce::Decibels::gainToDecibels (peak, -200.0f),
             static_cast<float> (juce::Decibels::gainToDecibels (rms, -200.0)) };
}
} // namespace host
