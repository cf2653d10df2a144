/*
 * Checks how a meter feed condenses samples into about 120 records a second, each with input and
 * output levels in decibels and a gain reduction. The tests prepare a feed, push samples one at a
 * time and then drain it. Pushing and reading share one thread here, so the number of samples
 * pushed fixes the number of records waiting.
 */
#include "vise/dsp/MeterFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Reading also removes: records come out oldest first, and a second drain returns only what was
// completed in between.
std::vector<vise::MeterRecord> drain (vise::MeterFeed& feed)
{
    std::vector<vise::MeterRecord> records;
    feed.read ([&] (const vise::MeterRecord& r)
               { records.push_back (r); });
    return records;
}

TEST (MeterFeed, RecordsPerSecond)
{
    struct Case
    {
        double fs;
        int samples;
        int records;
        int decimation;
    };
    // The interval is a whole number of samples: 44100 / 120 = 367.5 becomes 367, so 44100 samples
    // give 120 records with 60 samples left over.
    for (const auto c : { Case { 48000.0, 48000, 120, 400 }, Case { 44100.0, 367 * 5, 5, 367 }, Case { 44100.0, 44100, 120, 367 } })
    {
        vise::MeterFeed feed;
        feed.prepare (c.fs);
        EXPECT_EQ (feed.getDecimation(), c.decimation);
        for (int i = 0; i < c.samples; ++i)
            feed.pushSample (0.0f, 0.0f, 0.0f);
        const auto records = drain (feed);
        ASSERT_EQ ((int) records.size(), c.records) << c.fs;
        EXPECT_EQ (records[0].inputDb, -120.0f);
        EXPECT_EQ (records[0].outputDb, -120.0f);
        EXPECT_EQ (records[0].gainReductionDb, 0.0f);
    }
}

TEST (MeterFeed, ClickDecaysWithSeventyMilliseconds)
{
    vise::MeterFeed feed;
    feed.prepare (48000.0);
    // Record 0 holds the click itself, 0.5 reading as -6.02 dB. 70 ms are 3360 samples at 48 kHz,
    // so the input falls to about -1.03 dB in record 1 and -2.07 dB in record 2.
    feed.pushSample (1.0f, 0.5f, 0.0f);
    for (int i = 1; i < 1200; ++i)
        feed.pushSample (0.0f, 0.0f, 0.0f);

    const auto records = drain (feed);
    ASSERT_EQ (records.size(), 3u);
    EXPECT_NEAR (records[0].inputDb, 0.0f, 1e-5f);
    EXPECT_NEAR (records[0].outputDb, -6.0206f, 1e-3f);
    // The envelope at the first sample of the next interval: e^(-400 / 3360).
    EXPECT_NEAR (records[1].inputDb, 20.0f * std::log10 (std::exp (-400.0f / 3360.0f)), 1e-3f);
    EXPECT_NEAR (records[2].inputDb, 20.0f * std::log10 (std::exp (-800.0f / 3360.0f)), 1e-3f);
}

TEST (MeterFeed, KeepsTheDeepestGainOfTheInterval)
{
    vise::MeterFeed feed;
    feed.prepare (48000.0);
    // The later, shallower -2 dB must not replace -6 dB, and the second interval must start afresh
    // at 0 dB.
    for (int i = 0; i < 400; ++i)
        feed.pushSample (0.1f, 0.1f, i == 123 ? -6.0f : (i == 200 ? -2.0f : 0.0f));
    for (int i = 0; i < 400; ++i)
        feed.pushSample (0.1f, 0.1f, 0.0f);
    const auto records = drain (feed);
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].gainReductionDb, -6.0f);
    EXPECT_EQ (records[1].gainReductionDb, 0.0f);
}

TEST (MeterFeed, FullFifoDropsNewRecords)
{
    vise::MeterFeed feed;
    feed.prepare (48000.0);
    // 2100 records' worth: the FIFO holds 2047; the first keeps its marker.
    for (int r = 0; r < 2100; ++r)
        for (int i = 0; i < 400; ++i)
            feed.pushSample (0.0f, 0.0f, r == 0 && i == 0 ? -3.0f : (r == 2099 ? -9.0f : 0.0f));

    // Record 0 carries -3 dB and record 2099 carries -9 dB: -3 at the front and 0 at the back show
    // that the oldest were kept and the late ones refused.
    EXPECT_EQ (feed.getNumReady(), vise::MeterFeed::capacity - 1);
    const auto records = drain (feed);
    ASSERT_EQ ((int) records.size(), vise::MeterFeed::capacity - 1);
    EXPECT_EQ (records.front().gainReductionDb, -3.0f);
    EXPECT_EQ (records.back().gainReductionDb, 0.0f);

    // Reading frees the FIFO again.
    for (int i = 0; i < 400; ++i)
        feed.pushSample (0.0f, 0.0f, -1.0f);
    EXPECT_EQ (drain (feed).size(), 1u);
}
} // namespace
