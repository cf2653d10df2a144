#pragma once

#include "vise/dsp/HalfBandCascade.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vise
{
/** An oversampled, optionally biased tanh waveshaper that returns only what it adds to the
    signal (its residual), so the clean path never runs through the oversampler. Also holds the
    16-slot ring that keeps the clean path in time with the residual. */
class HarmonicStage
{
public:
    static constexpr int ringSize = 16;
    /** The longest run processBlock hands to the oversampler at once. */
    static constexpr int chunkSize = HalfBandCascade::maxRun;

    /** Designs the oversampling filters (2x, 4x, 8x, 16x); allocates. */
    void prepare (double sampleRate);

    /** 0 = none, 1..4 = 2x, 4x, 8x, 16x; resets the filters. */
    void select (int index);

    void setShape (float residualReduction, float k);
    void setDrive (float newDrive);
    void setBias (float newBias);

    /** Replaces the n channel values of one sample with the stage's residual. */
    void process (float* values, int n) noexcept;

    /** Processes numSamples consecutive samples of n channels in place, with one drive per sample. */
    void processBlock (float* const* channels, int n, int numSamples, const float* drives) noexcept;
    /** processBlock at the stage's own drive. */
    void processBlock (float* const* channels, int n, int numSamples) noexcept;

    /** A cheap stand-in for what the oversampled stage adds, for a detector to hear: the
        residual of n channel values at the base rate, with its own DC blocker, replaced by the
        ones given getLatency() calls ago, as late as the oversampled residual comes. */
    void estimate (float* values, int n) noexcept;

    /** Filters, DC blocker and ring. */
    void reset() noexcept;
    /** Filters and DC blocker only. */
    void resetFilters() noexcept;
    /** Takes over another stage's ring and its write position. */
    void copyRingFrom (const HarmonicStage& other) noexcept;

    int getLatency() const noexcept { return latency; }
    int getOversamplingFactor() const noexcept { return selected > 0 ? 1 << selected : 1; }

    /** Writes the clean sample for channel j and returns the one written `latency` samples ago. */
    float align (int j, float clean) noexcept
    {
        ring[(size_t) j][(size_t) ringIndex] = clean;
        return ring[(size_t) j][(size_t) ((ringIndex - latency) & (ringSize - 1))];
    }
    void advanceRing() noexcept { ringIndex = (ringIndex + 1) & (ringSize - 1); }

    /** align over `count` consecutive samples of channel j, from `in` to `out` (which must not
        overlap); advanceRing (count) follows once all channels are done. */
    void alignBlock (int j, const float* in, float* out, int count) noexcept
    {
        auto* r = ring[(size_t) j];
        constexpr int mask = ringSize - 1;

        if (count < ringSize)
        {
            auto index = ringIndex;
            for (int i = 0; i < count; ++i)
            {
                r[index] = in[i];
                out[i] = r[(index - latency) & mask];
                index = (index + 1) & mask;
            }
            return;
        }

        // A longer run is a plain shift: the first `latency` samples come from the ring, the rest
        // from the run itself, and the ring keeps the run's last samples.
        for (int i = 0; i < latency; ++i)
            out[i] = r[(ringIndex - latency + i) & mask];
        std::copy (in, in + count - latency, out + latency);
        for (int i = count - ringSize; i < count; ++i)
            r[(ringIndex + i) & mask] = in[i];
    }
    void advanceRing (int count) noexcept { ringIndex = (ringIndex + count) & (ringSize - 1); }

private:
    void updateDerived() noexcept;
    void shape (float* data, size_t count, float dkValue, float normValue) const noexcept;
    // count samples of n channels through the selected oversampler and the waveshaper;
    // driveAt (i) gives sample i's drive times k and normalisation.
    template <typename DriveAt>
    void oversample (float* const* channels, int n, int count, DriveAt&& driveAt) noexcept;
    void removeDc (float* const* channels, int n, int count) noexcept;
    template <typename DriveAt>
    void processRuns (float* const* channels, int n, int numSamples, DriveAt&& driveAt) noexcept;

    std::array<HalfBandCascade, HalfBandCascade::maxStages> cascades;
    int selected = 0;
    float residualReduction = 0.0f, k = 1.0f, drive = 1.0f, bias = 0.0f;
    float dk = 1.0f, tb = 0.0f, norm = 1.0f;
    bool biased = false;
    float dcCoefficient = 0.0f;
    float dcState[2][2] {}, estimateDc[2][2] {};
    float estimateRing[2][ringSize] {};
    int estimateIndex = 0;
    int latency = 0;
    int ringIndex = 0;
    float ring[2][ringSize] {};
    std::array<HalfBandCascade::Lanes, chunkSize> lanes {};
    std::unique_ptr<HalfBandCascade::Scratch> scratch;
};
} // namespace vise
