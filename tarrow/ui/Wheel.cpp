/*
 * Builds functions that move a value to its neighbour on a grid. The linear and time grids share
 * stepOnGrid, while lists are searched for the next entry. defaultFor chooses between them by the
 * parameter's class first and then by the unit at the end of its text for the middle of the range.
 * It returns an empty function when nothing matches, so callers must test the result before
 * calling it.
 */
#include "tarrow/ui/Wheel.h"

#include <algorithm>
#include <cmath>

namespace tarrow::wheel
{
namespace
{
    // Values a hair off a grid point (float round-off) count as on it.
    constexpr float gridTolerance = 0.001f;

    // Goes to the next grid point, not by a full step: on a grid of 0.5, 1.2 goes up to 1.5 and
    // down to 1.0. The tolerance makes 1.4999999 count as 1.5, so it goes up to 2.0. The grid must
    // not be zero.
    float stepOnGrid (float value, int direction, float grid)
    {
        if (direction > 0)
            return (std::floor (value / grid + gridTolerance) + 1.0f) * grid;

        return (std::ceil (value / grid - gridTolerance) - 1.0f) * grid;
    }

    float timeGrid (float value)
    {
        struct Band
        {
            float below, grid;
        };
        static constexpr Band bands[] = { { 0.1f, 0.01f }, { 1.0f, 0.1f }, { 5.0f, 0.5f }, { 20.0f, 1.0f }, { 50.0f, 2.0f }, { 100.0f, 5.0f }, { 200.0f, 10.0f }, { 500.0f, 20.0f }, { 1000.0f, 50.0f }, { 2000.0f, 100.0f }, { 5000.0f, 200.0f } };

        // The bands must stay in ascending order because the first match wins. Limits are
        // exclusive: 99 steps by 5 and 100 by 10.
        for (const auto& band : bands)
            if (value < band.below)
                return band.grid;

        return 500.0f;
    }

    const std::vector<float>& ratioSteps()
    {
        static const std::vector<float> steps { 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24 };
        return steps;
    }

    // Keeps the steps up to end and adds end itself if it is not already there: an end of 5 gives
    // 1, 2, 3, 4, 5. The list is therefore never empty.
    StepFunction ratioList (float end)
    {
        std::vector<float> values;

        for (auto r : ratioSteps())
            if (r <= end + 0.001f)
                values.push_back (r);

        if (values.empty() || values.back() < end - 0.001f)
            values.push_back (end);

        return list (std::move (values));
    }

    /** The number in a value text: its digits and points only. */
    float numberIn (const juce::String& text)
    {
        return text.retainCharacters ("0123456789.").getFloatValue();
    }

    // Compares the middle value with its text to find the stored unit: 0.25 shown as "250 ms" or
    // "0.25 s" gives a ratio of 1000, so the parameter is in seconds, while 250 shown as "250 ms"
    // gives 1. The margin of 50 absorbs rounding in the text.
    StepFunction timeFor (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        const auto middle = parameter.getNormalisableRange().convertFrom0to1 (0.5f);
        const auto shownMs = numberIn (text) * (text.endsWith (" ms") ? 1.0f : 1000.0f);

        // A parameter stored in seconds whose text shows milliseconds steps on the millisecond grid.
        if (middle > 0.0f && std::abs (shownMs / middle - 1000.0f) < 50.0f)
        {
            return [msSteps = time()] (float seconds, int direction, bool fine)
            {
                // 0.25 s becomes 250 ms, steps up by the grid of 20 to 260 and returns as 0.26 s.
                return msSteps (seconds * 1000.0f, direction, fine) / 1000.0f;
            };
        }

        return time();
    }
} // namespace

StepFunction linear (float step)
{
    return [step] (float value, int direction, bool fine)
    {
        return stepOnGrid (value, direction, step * (fine ? 0.2f : 1.0f));
    };
}

StepFunction list (std::vector<float> values)
{
    return [values = std::move (values)] (float value, int direction, bool)
    {
        // Also protects the front() and back() calls below, which need at least one entry.
        if (values.empty())
            return value;

        // A tolerance of 0.1 % of the value, at least 0.001, so 3.9999 counts as 4 and goes up to
        // the entry after it.
        const auto t = std::max (std::abs (value), 1.0f) * 0.001f;

        if (direction > 0)
        {
            const auto it = std::find_if (values.begin(), values.end(), [&] (float v)
                                          { return v > value + t; });
            return it != values.end() ? *it : values.back();
        }

        // Searching from the back finds the largest entry below the value.
        const auto it = std::find_if (values.rbegin(), values.rend(), [&] (float v)
                                      { return v < value - t; });
        return it != values.rend() ? *it : values.front();
    };
}

StepFunction time()
{
    return [] (float value, int direction, bool fine)
    {
        // The grid is chosen a hair past the value, so from a band's edge it is the next band's.
        const auto probe = value * (direction > 0 ? 1.0001f : 0.9999f);
        // From 100, up uses the grid of 10 and gives 110, while down uses 5 and gives 95. Fine
        // divides the grid by five, so up gives 102.
        const auto grid = timeGrid (probe) / (fine ? 5.0f : 1.0f);
        return stepOnGrid (value, direction, grid);
    };
}

StepFunction defaultFor (const juce::RangedAudioParameter& parameter)
{
    // The class is tested before the text, so a whole-number parameter steps by one whatever unit
    // it shows.
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return linear (1.0f);

    const auto text = parameter.getText (0.5f, 32).trim();
    const auto& range = parameter.getNormalisableRange();
    const auto span = range.end - range.start;

    // A range of -3 to 3 dB steps by 0.5, one of -6 to 6 dB by 1.
    if (text.endsWith (" dB"))
        return linear (span < 12.0f ? 0.5f : 1.0f);

    if (text.endsWith (" ms") || text.endsWith (" s"))
        return timeFor (parameter, text);

    if (text.endsWith (": 1"))
        return ratioList (range.end);

    if (text.endsWith ("%"))
        return linear (span < 50.0f ? 1.0f : 5.0f);

    return {};
}
} // namespace tarrow::wheel
