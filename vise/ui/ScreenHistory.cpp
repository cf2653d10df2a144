/*
 * Stores the newest records in a ring and moves a playhead after them at a gently adjusted speed.
 * append() only counts arrivals; advance(), called per frame, moves the playhead and corrects its
 * rate once a second from the smallest lag seen. Alongside, a count of alike records tells when
 * scrolling would show no change.
 */
#include "vise/ui/ScreenHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vise
{
namespace
{
    constexpr double targetSlack = 2.0; // records kept in hand against late frames
    constexpr double slowestRate = -0.05, fastestRate = 0.10;
    constexpr double rateWindow = 1.0; // s
} // namespace

ScreenHistory::ScreenHistory()
    : levelFloorDb (std::numeric_limits<float>::lowest())
{
    // Identical records throughout match the initial steadyRecords of ringSize.
    ring.fill (MeterRecord {});
}

bool ScreenHistory::looksAlike (const MeterRecord& a, const MeterRecord& b) const noexcept
{
    return std::max (a.inputDb, levelFloorDb) == std::max (b.inputDb, levelFloorDb)
           && std::max (a.outputDb, levelFloorDb) == std::max (b.outputDb, levelFloorDb)
           && a.gainReductionDb == b.gainReductionDb;
}

void ScreenHistory::setLevelFloor (float db) noexcept
{
    if (db == levelFloorDb)
        return;

    levelFloorDb = db;
    steadyRecords = 1;
    while (steadyRecords < ringSize && looksAlike (recordBack (steadyRecords), recordBack (0)))
        ++steadyRecords;
}

void ScreenHistory::append (const MeterRecord& record) noexcept
{
    // Must compare before the write, while recordBack (0) is still the previous newest. One
    // differing record resets the run to 1.
    steadyRecords = looksAlike (record, recordBack (0)) ? std::min (steadyRecords + 1, ringSize) : 1;
    ring[(size_t) writeIndex] = record;
    writeIndex = (writeIndex + 1) % ringSize;
    received += 1.0;
}

bool ScreenHistory::advance (double dt) noexcept
{
    const auto before = playhead;
    const auto target = playhead + recordsPerSecond * dt * rate;

    // A playhead over 48 records behind jumps: with 100 received and a target of 42, it goes to
    // 52. Otherwise it stops at the newest record.
    if (received - margin > target)
        playhead = received - margin;
    else
        playhead = std::min (received, target);

    minLag = std::min (minLag, received - playhead);
    rateClock += dt;

    if (rateClock >= rateWindow)
    {
        // The smallest lag is the slack that was never needed, so bursts do not count. A minimum
        // of 8 gives 1 + (8 - 2) / 120 = 1.05; a minimum of 0 gives about 0.983.
        rate = 1.0 + std::clamp ((minLag - targetSlack) / recordsPerSecond, slowestRate, fastestRate);
        minLag = margin;
        rateClock = 0.0;
    }

    return playhead != before;
}

void ScreenHistory::catchUp() noexcept
{
    // Only moves forward: a playhead already closer than the slack stays.
    playhead = std::max (playhead, received - targetSlack);
}

const MeterRecord& ScreenHistory::recordBack (int back) const noexcept
{
    const auto o = std::clamp (back, 0, ringSize - 1);
    // writeIndex is the next slot to fill. Adding ringSize mends a negative remainder: writeIndex
    // 0 and o = 0 give -1, then slot 769.
    return ring[(size_t) (((writeIndex - 1 - o) % ringSize + ringSize) % ringSize)];
}

float ScreenHistory::deepestReduction (int count) const noexcept
{
    const auto start = (int) std::floor (lag());
    auto deepest = 0.0f;

    for (int i = 0; i < count; ++i)
        deepest = std::min (deepest, recordBack (start + i).gainReductionDb);

    return deepest;
}

MeterRecord ScreenHistory::spanExtremes (int back, int half) const noexcept
{
    constexpr auto lowest = std::numeric_limits<float>::lowest();
    MeterRecord result { lowest, lowest, 0.0f };

    for (int o = std::max (0, back - half); o <= back + half; ++o)
    {
        const auto& r = recordBack (o);
        result.inputDb = std::max (result.inputDb, r.inputDb);
        result.outputDb = std::max (result.outputDb, r.outputDb);
        result.gainReductionDb = std::min (result.gainReductionDb, r.gainReductionDb);
    }

    return result;
}
} // namespace vise
