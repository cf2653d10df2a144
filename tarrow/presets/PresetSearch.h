#pragma once

#include "tarrow/presets/PresetManager.h"

namespace tarrow
{
/** The preset browser's search rules: a query splits into terms at blanks, a stretch in double
    quotes stays one term (quotes included), and an entry matches when every term occurs,
    ignoring case, in its name, category and description joined by blanks.

    Thread safety: stateless.
*/
namespace presetSearch
{
    /** The trimmed query's terms; two blanks in a row give an empty term, which matches anything. */
    juce::StringArray splitTerms (const juce::String& query);

    bool matches (const PresetEntry& entry, const juce::StringArray& terms);
} // namespace presetSearch
} // namespace tarrow
