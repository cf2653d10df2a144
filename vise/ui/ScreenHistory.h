#pragma once

#include "vise/dsp/MeterRecord.h"

#include <array>

namespace vise
{
/** The history screen's record store and its playhead: a ring of the newest records plus a
    playhead that trails the arrivals by a little slack, so frames that come late or records that
    arrive in bursts still scroll evenly.

    Thread safety: message thread only (the FIFO reader appends here).
*/
class ScreenHistory
{
public:
    static constexpr int historyPoints = 720;
    static constexpr double recordsPerSecond = 120.0;
    static constexpr int margin = 48;
    static constexpr int ringSize = historyPoints + margin + 2;

    ScreenHistory();

    void append (const MeterRecord& record) noexcept;

    /** Moves the playhead by one display frame of dt seconds; true when it moved. */
    bool advance (double dt) noexcept;

    /** Brings the playhead to the newest records, less the usual slack (after a rest). */
    void catchUp() noexcept;

    /** The record `back` records behind the newest, clamped to what the ring holds. */
    const MeterRecord& recordBack (int back) const noexcept;

    /** Records between the newest arrival and the playhead (may be fractional). */
    double lag() const noexcept { return received - playhead; }

    /** The deepest gain reduction over the `count` records behind the playhead. */
    float deepestReduction (int count) const noexcept;

    /** Highest input and output level and deepest reduction over the records back - half ..
        back + half (the lower end limited at 0). */
    MeterRecord spanExtremes (int back, int half) const noexcept;

    /** Levels at or below this many dB are drawn alike (at the screen's bottom). */
    void setLevelFloor (float db) noexcept;

    /** Every record in the ring looks like every other: scrolling changes nothing on screen. */
    bool isSteady() const noexcept { return steadyRecords >= ringSize; }

    double getReceived() const noexcept { return received; }
    double getPlayhead() const noexcept { return playhead; }
    double getRate() const noexcept { return rate; }

private:
    bool looksAlike (const MeterRecord& a, const MeterRecord& b) const noexcept;

    std::array<MeterRecord, ringSize> ring;
    float levelFloorDb;
    int steadyRecords = ringSize; // the newest records that look like the newest one
    int writeIndex = 0;
    double received = 0.0;
    double playhead = 0.0, rate = 1.0, minLag = 1e9, rateClock = 0.0;
};
} // namespace vise
