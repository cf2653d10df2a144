/*
 * Turns a query into terms and tests preset entries against them; a blank query gives no terms, so
 * the loop never runs and every entry matches.
 */
#include "tarrow/presets/PresetSearch.h"

namespace tarrow::presetSearch
{
juce::StringArray splitTerms (const juce::String& query)
{
    juce::StringArray terms;
    terms.addTokens (query.trim(), " ", "\"");
    return terms;
}

bool matches (const PresetEntry& entry, const juce::StringArray& terms)
{
    const auto text = entry.name + " " + entry.category + " " + entry.description;

    for (const auto& term : terms)
        if (! text.containsIgnoreCase (term))
            return false;

    return true;
}
} // namespace tarrow::presetSearch
