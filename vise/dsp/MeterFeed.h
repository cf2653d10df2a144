#pragma once

#include "vise/dsp/MeterRecord.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vise
{
/** The history the engine publishes for the editor: 120 records per second through a lock-free
    single-producer, single-consumer FIFO. A full FIFO drops new records.

    The audio thread calls prepare and pushSample; one reader thread calls read. */
class MeterFeed
{
public:
    static constexpr int capacity = 2048;

    MeterFeed();

    void prepare (double sampleRate) noexcept;

    void pushSample (float inputPeak, float outputPeak, float sampleGainDb) noexcept
    {
        pushBlock (&inputPeak, &outputPeak, &sampleGainDb, 1);
    }

    /** pushSample for `count` consecutive samples. */
    void pushBlock (const float* inputPeak, const float* outputPeak, const float* sampleGainDb, int count) noexcept
    {
        // Runs up to the next record, with the envelopes in registers.
        for (int i = 0; i < count;)
        {
            const auto run = std::min (count - i, std::max (1, decimation - counter));
            auto ie = inputEnv, oe = outputEnv, im = inputMax, om = outputMax, ge = grExtreme;

            for (int k = i; k < i + run; ++k)
            {
                ie = std::max (ie * decay, inputPeak[k]);
                oe = std::max (oe * decay, outputPeak[k]);
                im = std::max (im, ie);
                om = std::max (om, oe);
                if (std::abs (sampleGainDb[k]) > std::abs (ge))
                    ge = sampleGainDb[k];
            }

            inputEnv = ie;
            outputEnv = oe;
            inputMax = im;
            outputMax = om;
            grExtreme = ge;
            counter += run;
            i += run;

            if (counter >= decimation)
                emit();
        }
    }

    /** pushBlock for `count` samples of silence, in and out, with no reduction. */
    void pushSilence (int count) noexcept
    {
        for (int i = 0; i < count;)
        {
            const auto run = std::min (count - i, std::max (1, decimation - counter));
            // The envelopes only fall, so a run's maxima are their values after its first sample.
            inputMax = std::max (inputMax, inputEnv * decay);
            outputMax = std::max (outputMax, outputEnv * decay);
            // Once both have fallen to zero they stay there.
            for (int k = 0; k < run && (inputEnv != 0.0f || outputEnv != 0.0f); ++k)
            {
                inputEnv *= decay;
                outputEnv *= decay;
            }
            counter += run;
            i += run;

            if (counter >= decimation)
                emit();
        }
    }

    /** Hands every available record to `sink` (in order) and releases them; returns the count. */
    template <typename Sink>
    int read (Sink&& sink)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            sink (records[(size_t) (start1 + i)]);
        for (int i = 0; i < size2; ++i)
            sink (records[(size_t) (start2 + i)]);

        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    int getDecimation() const noexcept { return decimation; }

private:
    void emit() noexcept;

    juce::AbstractFifo fifo { capacity };
    std::array<MeterRecord, capacity> records;
    int decimation = 400;
    int counter = 0;
    float inputMax = 0.0f, outputMax = 0.0f;
    float grExtreme = 0.0f;
    float inputEnv = 0.0f, outputEnv = 0.0f;
    float decay = 0.0f;
};
} // namespace vise
