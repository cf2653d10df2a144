#include "tarrow/presets/PortableName.h"
#include "tarrow/presets/PresetManager.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

namespace
{
using tarrow::portableName::Problem;
using testing_presets::TempHome;

// The names Windows keeps for its devices, in any case, with any extension and with blanks before
// it, and the names it would store differently; their neighbours stay usable.
TEST (PortableName, FindsDeviceNamesAndTrailingDotsAndSpaces)
{
    const std::pair<const char*, Problem> cases[] = {
        { "NUL", Problem::deviceName },
        { "aux", Problem::deviceName },
        { "CON", Problem::deviceName },
        { "Com1", Problem::deviceName },
        { "prn", Problem::deviceName },
        { "LPT9", Problem::deviceName },
        { "nul.txt", Problem::deviceName },
        { "Con.tar.gz", Problem::deviceName },
        { "nul  .x", Problem::deviceName },
        { "COM\xc2\xb9", Problem::deviceName }, // superscript one
        { "Mix.", Problem::endsInDotOrSpace },
        { "Mix ", Problem::endsInDotOrSpace },
        { "Mix. .", Problem::endsInDotOrSpace },
        { "COM0", Problem::none },
        { "COM10", Problem::none },
        { "LPT", Problem::none },
        { "NULL", Problem::none },
        { "Console", Problem::none },
        { "a.CON", Problem::none },
        { " nul", Problem::none },
        { "Mix.v2", Problem::none },
    };

    for (const auto& [stem, expected] : cases)
        EXPECT_EQ (tarrow::portableName::check (juce::String::fromUTF8 (stem)), expected) << stem;
}

// A presets folder stays portable: such names are refused on every system, by save and rename,
// and nothing is written.
TEST (PortableName, PresetManagerRefusesThemForSavingAndRenaming)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    ASSERT_TRUE (m.saveUserPreset ("Mine", {}));
    const auto mine = [&]
    {
        const auto& entries = m.getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == "Mine" && ! entries[i].isFactory)
                return (int) i;
        return -1;
    };

    for (const auto* typed : { "NUL", "aux", " Com1 ", "lpt3.mix", "Mix.", "Mix :" })
    {
        EXPECT_FALSE (m.userPresetExists (typed)) << typed;
        EXPECT_FALSE (m.saveUserPreset (typed, {})) << typed;
        EXPECT_FALSE (m.renamePreset (mine(), typed)) << typed;
    }

    EXPECT_EQ (home.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (home.presetsFolder().getChildFile ("Mine.tarrowpreset").existsAsFile());
    EXPECT_EQ (m.getCurrentPresetName(), "Mine");
}
} // namespace
