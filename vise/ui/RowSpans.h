#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

namespace vise
{
/** A few disjoint runs of rows, kept in order: what a column of the history screen changed. Runs
    closer than the gap join, and past the capacity the two closest join, so it never grows and
    never loses a row (it may only cover some rows between runs).

    Thread safety: a value; none needed.
*/
class RowSpans
{
public:
    static constexpr size_t capacity = 4;
    static constexpr int gap = 8; // rows: a run this close is not worth a rectangle of its own

    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }
    const juce::Range<int>* begin() const noexcept { return runs.data(); }
    const juce::Range<int>* end() const noexcept { return runs.data() + count; }

    void add (juce::Range<int> rows) noexcept
    {
        if (rows.isEmpty())
            return;

        // Runs within the gap of the new one join it.
        size_t first = 0;
        while (first < count && runs[first].getEnd() + gap < rows.getStart())
            ++first;
        size_t last = first;
        while (last < count && runs[last].getStart() <= rows.getEnd() + gap)
            rows = rows.getUnionWith (runs[last++]);

        // Replace runs first..last-1 with the joined run.
        const auto removed = last - first;
        if (removed == 0)
        {
            if (count == capacity)
                return joinClosest (rows, first);
            std::move_backward (runs.begin() + (long) first, runs.begin() + (long) count, runs.begin() + (long) count + 1);
            ++count;
        }
        else
        {
            std::move (runs.begin() + (long) last, runs.begin() + (long) count, runs.begin() + (long) first + 1);
            count -= removed - 1;
        }
        runs[first] = rows;
    }

private:
    /** Full: the new run (to go at `at`) joins its nearer neighbour. */
    void joinClosest (juce::Range<int> rows, size_t at) noexcept
    {
        const auto distanceTo = [&] (size_t i)
        { return i < at ? rows.getStart() - runs[i].getEnd() : runs[i].getStart() - rows.getEnd(); };
        const auto neighbour = at == 0 ? 0 : at == count ? count - 1
                                                         : (distanceTo (at - 1) <= distanceTo (at) ? at - 1 : at);
        // It grows only over rows between it and the new run, which no other run holds.
        runs[neighbour] = runs[neighbour].getUnionWith (rows);
    }

    std::array<juce::Range<int>, capacity> runs {};
    size_t count = 0;
};
} // namespace vise
