#pragma once

#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/FractionalDelay.h"
#include "vise/dsp/HalfBandCascade.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vise
{
/** An oversampled, optionally biased tanh waveshaper that returns only what it adds to the
    signal (its residual), so the clean path never runs through the oversampler. */
class HarmonicStage
{
public:
    /** The longest latency of any choice of oversampling, in samples at the base rate. */
    static constexpr int maxLatency = 15;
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
        residual of n channel values at the base rate, with its own DC blocker, of the values
        given setEstimateDelay() samples ago (between samples, interpolated). */
    void estimate (float* values, int n) noexcept;
    /** How late the estimate hears its input, in samples at the base rate (0 after prepare). A
        feedback detector that hears it a fixed time late compresses alike at every rate; as late
        as the oversampled residual comes, a time that shrinks as the rate rises, it would not. */
    void setEstimateDelay (double samples) noexcept { estimateDelay.setDelay (samples); }

    /** Filters, DC blockers and the estimate's delay. */
    void reset() noexcept;
    /** Silence in now gives silence out, within `limit`: every filter, DC blocker and delayed
        value has decayed. */
    bool isSettled (float limit) const noexcept;

    int getLatency() const noexcept { return latency; }
    int getOversamplingFactor() const noexcept { return selected > 0 ? 1 << selected : 1; }

private:
    void updateDerived() noexcept;
    // The one place that picks the biased or the plain shaping.
    VISE_FORCE_INLINE void shape (float* data, size_t count, float dkValue, float normValue) const noexcept;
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
    FractionalDelay estimateDelay;
    int latency = 0;
    std::array<HalfBandCascade::Lanes, chunkSize> lanes {};
    std::unique_ptr<HalfBandCascade::Scratch> scratch;
};
} // namespace vise
