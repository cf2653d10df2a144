/*
 * Turns the peaks gathered since the last record into one decibel record and queues it for the
 * reader, then starts the next interval.
 */
#include "vise/dsp/MeterFeed.h"

namespace vise
{
namespace
{
    float toDb (float level) noexcept
    {
        return level > 0.0f ? std::max (-120.0f, 20.0f * std::log10 (level)) : -120.0f;
    }
} // namespace

MeterFeed::MeterFeed()
{
    records.fill (MeterRecord {});
}

void MeterFeed::prepare (double sampleRate) noexcept
{
    // 400 samples per record at 48 kHz; never below 1, so the interval cannot be empty.
    decimation = std::max (1, static_cast<int> (std::floor (sampleRate / 120.0)));
    decay = std::exp (-1.0f / (0.07f * static_cast<float> (sampleRate)));
    inputEnv = outputEnv = inputMax = outputMax = 0.0f;
    grExtreme = 0.0f;
    counter = 0;
}

void MeterFeed::emit() noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 > 0)
    {
        records[(size_t) start1] = { toDb (inputMax), toDb (outputMax), grExtreme };
        fifo.finishedWrite (1);
    }

    // The maxima restart but the envelopes carry on, so a decaying peak still shows in the next
    // record.
    inputMax = outputMax = 0.0f;
    grExtreme = 0.0f;
    counter = 0;
}
} // namespace vise
