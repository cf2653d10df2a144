/*
 * Checks the factory preset table against a fixed list of names in order, then against a real
 * processor, so that a preset can't refer to a parameter the processor lacks or hold a value
 * outside its range.
 */
#include "vise/FactoryPresets.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (FactoryPresets, SeventeenRowsInTableOrder)
{
    const auto presets = vise::createFactoryPresets();
    const char* names[] = { "Gentle Leveler", "Mix Bus Glue", "Master Touch", "Drum Bus Smash", "Kick Punch", "Room Crush", "Vocal Smooth", "Vocal Upfront", "Podcast Voice Leveler", "Acoustic Guitar Even", "Bass Control", "Bass DI Smooth", "Bass Grit", "Bass Even", "Slap Control", "Sidechain Pump", "Peak Catcher" };

    // Must stop the test on a mismatch, because the loop below indexes names by the preset count.
    ASSERT_EQ (presets.size(), std::size (names));

    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].name, names[i]);

    int described = 0;
    for (const auto& p : presets)
        described += p.description.isNotEmpty() ? 1 : 0;

    EXPECT_EQ (described, 9);
    // Index 16 is the last row, "Peak Catcher".
    EXPECT_TRUE (presets[16].description.contains ("Summit"));
}

TEST (FactoryPresets, EveryValueNamesAParameterAndLiesInItsRange)
{
    vise::ViseProcessor processor;

    for (const auto& preset : vise::createFactoryPresets())
    {
        juce::StringArray seen;

        for (const auto& [id, value] : preset.values)
        {
            // An unknown id gives a null pointer, so the assertion has to come before param is
            // used.
            auto* param = processor.apvts.getParameter (id);
            ASSERT_NE (param, nullptr) << preset.name << ": " << id;
            EXPECT_NE (id, "bypass");
            EXPECT_FALSE (seen.contains (id)) << preset.name << " lists " << id << " twice";
            seen.add (id);

            // Preset values are in real units, not normalised ones, so they compare directly with
            // the range's ends.
            const auto range = param->getNormalisableRange();
            EXPECT_GE (value, range.start) << preset.name << ": " << id;
            EXPECT_LE (value, range.end) << preset.name << ": " << id;
        }
    }
}
} // namespace
