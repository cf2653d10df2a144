#pragma once

#include "vise/dsp/MeterRecord.h"

#include <juce_core/juce_core.h>

namespace vise
{
/** The history screen's numbers as the user reads them. */
namespace screentext
{
    /** One decimal, 0.0 for magnitudes below 0.05, with the typographic minus sign. */
    juce::String decibels (float db);

    /** A level that reads "-inf" at or below -119 dB. */
    juce::String level (float db);

    /** A whole number of dB with the typographic minus sign. */
    juce::String wholeDecibels (int db);

    /** A gain-reduction scale mark: whole numbers without decimals, negated. */
    juce::String scaleMark (float reductionDb);

    /** "IN x    OUT y    GR z DB". */
    juce::String hover (const MeterRecord& extremes);

    /** "THRESHOLD  x dB". */
    juce::String threshold (float db);
} // namespace screentext
} // namespace vise
