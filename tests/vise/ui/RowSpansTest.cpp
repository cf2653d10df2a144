#include "vise/ui/RowSpans.h"

#include <gtest/gtest.h>

#include <vector>

using vise::RowSpans;

namespace
{
std::vector<juce::Range<int>> runsOf (std::initializer_list<juce::Range<int>> added)
{
    RowSpans spans;
    for (const auto r : added)
        spans.add (r);
    return { spans.begin(), spans.end() };
}
} // namespace

// Runs stay in order and apart; close ones join; past the capacity the closest join; no row that
// was added is ever left out.
TEST (RowSpans, JoinsCloseRunsAndNeverGrowsPastItsCapacity)
{
    using R = juce::Range<int>;
    struct Case
    {
        std::initializer_list<R> added;
        std::vector<R> expected;
    };

    const Case cases[] = {
        { { R (10, 20) }, { R (10, 20) } },
        { { R (100, 120), R (10, 20) }, { R (10, 20), R (100, 120) } },
        { { R (10, 20), R (25, 30) }, { R (10, 30) } }, // within the gap
        { { R (10, 20), R (100, 110), R (40, 50), R (22, 98) }, { R (10, 110) } }, // one run bridging all
        { { R (0, 5), R (100, 105), R (200, 205), R (300, 305), R (150, 152) }, { R (0, 5), R (100, 152), R (200, 205), R (300, 305) } },
        { { R (0, 5), R (100, 105), R (200, 205), R (300, 305), R (190, 192) }, { R (0, 5), R (100, 105), R (190, 205), R (300, 305) } },
        { { R (0, 5), R (100, 105), R (200, 205), R (300, 305), R (400, 410) }, { R (0, 5), R (100, 105), R (200, 205), R (300, 410) } },
        { { R (5, 5) }, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (runsOf (c.added), c.expected);
}
