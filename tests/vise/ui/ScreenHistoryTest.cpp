#include "vise/ui/ScreenHistory.h"

#include <gtest/gtest.h>

#include <random>

using vise::MeterRecord;
using vise::ScreenHistory;

namespace
{
void appendRecords (ScreenHistory& h, int count, float firstInput = 0.0f)
{
    for (int i = 0; i < count; ++i)
        h.append ({ firstInput + (float) i, -10.0f, -1.0f });
}
} // namespace

TEST (ScreenHistory, PlayheadJumpsToTheMarginThenCatchesUpWithoutOvertaking)
{
    ScreenHistory h;
    appendRecords (h, 100);

    EXPECT_TRUE (h.advance (1.0 / 60.0));
    EXPECT_DOUBLE_EQ (h.getPlayhead(), 52.0); // 48 records behind

    for (int frame = 0; frame < 23; ++frame) // 2 records per frame at 60 Hz
        h.advance (1.0 / 60.0);
    EXPECT_NEAR (h.getPlayhead(), 98.0, 1e-9);

    EXPECT_TRUE (h.advance (1.0 / 60.0));
    EXPECT_DOUBLE_EQ (h.getPlayhead(), 100.0);
    EXPECT_FALSE (h.advance (1.0 / 60.0)); // nothing new: the picture stands still
    EXPECT_DOUBLE_EQ (h.getPlayhead(), 100.0);
}

TEST (ScreenHistory, RateCorrectionAfterOneSecond)
{
    // Starved: the playhead caught up (minimum lag 0), so it slows by 2/120.
    ScreenHistory starved;
    appendRecords (starved, 100);
    for (int frame = 0; frame < 60; ++frame)
        starved.advance (1.0 / 60.0);
    EXPECT_NEAR (starved.getRate(), 1.0 - 2.0 / 120.0, 1e-12);

    // Flooded: records arrive faster than shown, the lag stays 48, the speed-up is capped at 10 %.
    ScreenHistory flooded;
    appendRecords (flooded, 100);
    for (int frame = 0; frame < 60; ++frame)
    {
        appendRecords (flooded, 3);
        flooded.advance (1.0 / 60.0);
    }
    EXPECT_NEAR (flooded.getRate(), 1.10, 1e-12);
}

namespace
{
/** Runs ten simulated seconds of records arriving with 10.7 ms host blocks and display frames
    4 to 45 ms apart (with stalls of 0.25 s at the given chance per frame), checks the playhead's
    window every frame and returns the mean lag over the second half. */
double runJitteryDisplay (double stallChance)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> frameMs (4.0, 45.0), chance (0.0, 1.0);
    ScreenHistory h;
    double audioClock = 0.0, produced = 0.0, lagSum = 0.0;
    int lagCount = 0;

    for (int frame = 0; audioClock < 10.0; ++frame)
    {
        const auto dt = chance (random) < stallChance ? 0.25 : frameMs (random) * 0.001;
        audioClock += dt;

        while (produced + 1.0 <= std::floor (audioClock / 0.0107) * 0.0107 * 120.0)
        {
            h.append ({});
            produced += 1.0;
        }

        const auto before = h.getPlayhead();
        h.advance (std::min (dt, 0.1)); // the display callback clamps its step

        EXPECT_LE (h.getPlayhead(), h.getReceived()) << frame;
        EXPECT_LE (h.getReceived() - h.getPlayhead(), 48.0) << frame;
        EXPECT_GE (h.getPlayhead(), before) << frame;
        EXPECT_GE (h.getRate(), 0.95) << frame;
        EXPECT_LE (h.getRate(), 1.10) << frame;

        if (audioClock > 5.0)
        {
            lagSum += h.lag();
            ++lagCount;
        }
    }

    return lagSum / lagCount;
}
} // namespace

TEST (ScreenHistory, JitteryFramesAndBurstyRecordsKeepThePlayheadInItsWindow)
{
    // Without stalls it settles a few records behind, not at the margin.
    EXPECT_LT (runJitteryDisplay (0.0), 6.0);
    runJitteryDisplay (0.02); // stalls: only the window and rate limits hold
}

TEST (ScreenHistory, ReadsNewestFirstAndNeverPastTheRing)
{
    ScreenHistory h;
    EXPECT_EQ (h.recordBack (0).inputDb, -120.0f); // starts silent
    EXPECT_EQ (h.recordBack (5000).gainReductionDb, 0.0f);

    appendRecords (h, 2047); // a full FIFO's backlog, larger than the ring
    EXPECT_EQ (h.recordBack (0).inputDb, 2046.0f);
    EXPECT_EQ (h.recordBack (769).inputDb, 2046.0f - 769.0f);
    EXPECT_EQ (h.recordBack (770).inputDb, 2046.0f - 769.0f); // clamped to the oldest held
    EXPECT_EQ (h.recordBack (-3).inputDb, 2046.0f);
}

TEST (ScreenHistory, SpanExtremesAndDeepestReduction)
{
    ScreenHistory h;
    for (int i = 0; i < 300; ++i)
        h.append ({ -40.0f, -45.0f, 0.0f });
    h.append ({ -3.0f, -9.0f, -7.5f }); // 10 records before the newest
    for (int i = 0; i < 10; ++i)
        h.append ({ -40.0f, -45.0f, -0.5f });

    const auto around = h.spanExtremes (10, 60);
    EXPECT_EQ (around.inputDb, -3.0f);
    EXPECT_EQ (around.outputDb, -9.0f);
    EXPECT_EQ (around.gainReductionDb, -7.5f);

    const auto away = h.spanExtremes (200, 60);
    EXPECT_EQ (away.inputDb, -40.0f);
    EXPECT_EQ (away.gainReductionDb, 0.0f);

    h.advance (1.0 / 60.0); // playhead 48 behind: the peak is not behind it yet
    EXPECT_EQ (h.deepestReduction (180), 0.0f);
    for (int frame = 0; frame < 30; ++frame)
        h.advance (1.0 / 60.0);
    EXPECT_EQ (h.deepestReduction (180), -7.5f);
}

// A ring whose records all look alike scrolls without changing a pixel: levels below the screen's
// floor look alike, anything else must match exactly, and one different record makes the ring
// unsteady until a whole ring of alike records has followed it.
TEST (ScreenHistory, SteadyOnlyWhileEveryRecordLooksAlike)
{
    ScreenHistory h;
    EXPECT_TRUE (h.isSteady()) << "a new ring holds silence only";

    h.setLevelFloor (-60.0f);
    for (int i = 0; i < ScreenHistory::ringSize; ++i)
        h.append ({ -100.0f - (float) (i % 7), -120.0f + (float) (i % 3), 0.0f }); // quiet noise under the floor
    EXPECT_TRUE (h.isSteady());

    h.append ({ -59.0f, -120.0f, 0.0f });
    EXPECT_FALSE (h.isSteady());
    for (int i = 0; i < ScreenHistory::ringSize - 1; ++i)
        h.append ({ -120.0f, -120.0f, 0.0f });
    EXPECT_FALSE (h.isSteady()) << "the loud record is still in the ring";
    h.append ({ -120.0f, -120.0f, 0.0f });
    EXPECT_TRUE (h.isSteady());

    h.append ({ -120.0f, -120.0f, -0.001f });
    EXPECT_FALSE (h.isSteady()) << "any reduction shows";

    // A lower floor (a taller screen) tells apart what a higher one merged.
    ScreenHistory quiet;
    quiet.setLevelFloor (-60.0f);
    for (int i = 0; i < ScreenHistory::ringSize; ++i)
        quiet.append ({ -70.0f - (float) (i % 2), -120.0f, 0.0f });
    EXPECT_TRUE (quiet.isSteady());
    quiet.setLevelFloor (-80.0f);
    EXPECT_FALSE (quiet.isSteady());
}
