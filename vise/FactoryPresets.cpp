/*
 * Builds the table of factory presets as one literal list, made afresh on each call and returned
 * in the order written. An entry holds a name, a category, pairs of parameter id and value, and a
 * description that is left as empty braces where there is none. Values are plain numbers, so
 * switches are written as 1 and the style as its index. The ids come from named constants, so a
 * misspelt parameter fails to compile instead of being missed at run time.
 */
#include "vise/FactoryPresets.h"

#include "vise/ParameterIds.h"
#include "vise/dsp/StyleTraits.h"

namespace vise
{
namespace
{
    // Turns the enum into the number stored in a preset. Going through styleIndex() keeps the
    // table free of literal indices, so the entries name their style and follow that function if
    // its numbering changes.
    float style (Style s)
    {
        return static_cast<float> (styleIndex (s));
    }
} // namespace

// Each entry sets style, threshold, ratio and attack, and then either a release time or
// autoRelease at 1, never both. Other parameters appear only where a preset gives them a value:
// Kick Punch has no mix entry, while Drum Bus Smash sets mix to 45. Several descriptions repeat
// figures from their own settings, so the two must change together: Slap Control names a 0.5 ms
// attack and 1 ms lookahead, matching attack 0.5f and lookahead 1, and Bass Even names the 90 Hz
// of its scHighPass.
tarrow::FactoryPresetList createFactoryPresets()
{
    // Values in each parameter's own units.
    return {
        { "Gentle Leveler", "Mix", { { ids::style, style (Style::clean) }, { ids::threshold, -20 }, { ids::ratio, 2 }, { ids::knee, 12 }, { ids::attack, 20 }, { ids::release, 200 } }, {} },
        { "Mix Bus Glue", "Mix", { { ids::style, style (Style::glue) }, { ids::threshold, -16 }, { ids::ratio, 2 }, { ids::attack, 30 }, { ids::autoRelease, 1 }, { ids::scHighPass, 90 } }, {} },
        { "Master Touch", "Mastering", { { ids::style, style (Style::glue) }, { ids::threshold, -14 }, { ids::ratio, 1.5f }, { ids::attack, 30 }, { ids::autoRelease, 1 } }, "Very light glue for a finished mix: 1.5:1 with a slow attack. Aim for 1-2 dB of reduction on the loudest parts." },
        { "Drum Bus Smash", "Drums", { { ids::style, style (Style::punch) }, { ids::threshold, -28 }, { ids::ratio, 8 }, { ids::attack, 5 }, { ids::release, 80 }, { ids::mix, 45 } }, {} },
        { "Kick Punch", "Drums", { { ids::style, style (Style::punch) }, { ids::threshold, -18 }, { ids::ratio, 4 }, { ids::attack, 15 }, { ids::release, 60 } }, {} },
        { "Room Crush", "Drums", { { ids::style, style (Style::vintage) }, { ids::threshold, -35 }, { ids::ratio, 20 }, { ids::attack, 0.1f }, { ids::release, 100 }, { ids::mix, 35 } }, {} },
        { "Vocal Smooth", "Vocals", { { ids::style, style (Style::opto) }, { ids::threshold, -22 }, { ids::ratio, 3 }, { ids::attack, 10 }, { ids::release, 300 } }, {} },
        { "Vocal Upfront", "Vocals", { { ids::style, style (Style::vintage) }, { ids::threshold, -20 }, { ids::ratio, 4 }, { ids::attack, 1 }, { ids::release, 120 }, { ids::scHighPass, 120 } }, {} },
        { "Podcast Voice Leveler", "Vocals", { { ids::style, style (Style::opto) }, { ids::threshold, -26 }, { ids::ratio, 3.5f }, { ids::knee, 10 }, { ids::attack, 8 }, { ids::release, 200 }, { ids::scHighPass, 80 } }, "Evens out a spoken voice: soft 3.5:1, high-passed detector so breaths and room rumble do not trigger it. Aim for 3-6 dB of reduction." },
        { "Acoustic Guitar Even", "Guitar", { { ids::style, style (Style::opto) }, { ids::threshold, -24 }, { ids::ratio, 3 }, { ids::knee, 10 }, { ids::attack, 20 }, { ids::release, 250 } }, "Smooths strumming and picking without squashing it: slow 20 ms attack keeps the pluck, 3:1 evens out the loud strums." },
        { "Bass Control", "Bass", { { ids::style, style (Style::clean) }, { ids::threshold, -20 }, { ids::ratio, 4 }, { ids::attack, 25 }, { ids::release, 150 }, { ids::lookahead, 2 } }, {} },
        { "Bass DI Smooth", "Bass", { { ids::style, style (Style::opto) }, { ids::threshold, -24 }, { ids::ratio, 3 }, { ids::attack, 10 }, { ids::release, 300 }, { ids::scHighPass, 50 }, { ids::color, 15 } }, "Opto leveling for a DI or amp track: evens out notes, keeps the pluck, a touch of Color. Aim for 3-6 dB of reduction." },
        { "Bass Grit", "Bass", { { ids::style, style (Style::vintage) }, { ids::threshold, -28 }, { ids::ratio, 4 }, { ids::attack, 1 }, { ids::release, 40 }, { ids::scHighPass, 30 }, { ids::mix, 50 }, { ids::color, 70 } }, "1176-style parallel squeeze: fast feedback compression plus Color grit, blended 50/50 with the dry bass so it reads on small speakers." },
        { "Bass Even", "Bass", { { ids::style, style (Style::glue) }, { ids::threshold, -30 }, { ids::ratio, 3 }, { ids::attack, 15 }, { ids::autoRelease, 1 }, { ids::scHighPass, 90 } }, "Glue with the detector high-passed at 90 Hz: low notes no longer pump the compressor, the body stays even." },
        { "Slap Control", "Bass", { { ids::style, style (Style::clean) }, { ids::threshold, -16 }, { ids::ratio, 6 }, { ids::knee, 3 }, { ids::attack, 0.5f }, { ids::release, 60 }, { ids::lookahead, 1 }, { ids::scHighPass, 60 } }, "Catches slap and pop peaks fast (0.5 ms attack, 1 ms lookahead) and lets go quickly; the notes between stay untouched." },
        { "Sidechain Pump", "Creative", { { ids::style, style (Style::clean) }, { ids::threshold, -30 }, { ids::ratio, 10 }, { ids::attack, 1 }, { ids::release, 180 }, { ids::externalSc, 1 } }, "Needs a key signal: route a kick (or any rhythmic track) to this plugin's sidechain input in your DAW. Without a key signal nothing is compressed." },
        { "Peak Catcher", "Mastering", { { ids::style, style (Style::clean) }, { ids::threshold, -6 }, { ids::ratio, 100 }, { ids::knee, 0 }, { ids::attack, 0.01f }, { ids::release, 50 }, { ids::lookahead, 5 } }, "A fast, hard compressor that only touches peaks above -6 dB (infinite ratio, 5 ms lookahead). It is not a true limiter: put Summit after it for a safe ceiling." },
    };
}
} // namespace vise
