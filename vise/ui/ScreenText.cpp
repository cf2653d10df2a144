/*
 * Formats levels, reductions and the threshold as the texts shown on the history screen.
 */
#include "vise/ui/ScreenText.h"

namespace vise::screentext
{
namespace
{
    const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);

    juce::String withMinus (const juce::String& text) { return text.replace ("-", minusSign); }
} // namespace

juce::String decibels (float db)
{
    // Values that would round to zero lose their sign here, so -0.04 does not read as a negative
    // zero.
    if (std::abs (db) < 0.05f)
        return "0.0";

    return withMinus (juce::String (db, 1));
}

juce::String level (float db)
{
    return db <= -119.0f ? juce::String ("-inf") : decibels (db);
}

juce::String wholeDecibels (int db)
{
    return withMinus (juce::String (db));
}

juce::String scaleMark (float reductionDb)
{
    // The tolerance absorbs float error from the caller's fractions. The argument is a positive
    // amount and gets its minus here: 3 gives −3 and 7.5 gives −7.5.
    const auto whole = std::abs (reductionDb - std::round (reductionDb)) < 1.0e-4f;
    return withMinus (whole ? juce::String ("-") + juce::String ((int) std::round (reductionDb))
                            : juce::String (-reductionDb, 1));
}

juce::String hover (const MeterRecord& e)
{
    return "IN " + level (e.inputDb) + "    OUT " + level (e.outputDb) + "    GR " + decibels (e.gainReductionDb) + " DB";
}

juce::String threshold (float db)
{
    return "THRESHOLD  " + decibels (db) + " dB";
}
} // namespace vise::screentext
