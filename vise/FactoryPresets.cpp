#include "vise/FactoryPresets.h"

namespace vise
{
tarrow::FactoryPresetList createFactoryPresets()
{
    // Values in each parameter's own units; style: 0 Clean, 1 Punch, 2 Glue, 3 Opto, 4 Vintage.
    return {
        { "Gentle Leveler", "Mix",
          { { "style", 0 }, { "threshold", -20 }, { "ratio", 2 }, { "knee", 12 }, { "attack", 20 }, { "release", 200 } }, {} },
        { "Mix Bus Glue", "Mix",
          { { "style", 2 }, { "threshold", -16 }, { "ratio", 2 }, { "attack", 30 }, { "autoRelease", 1 }, { "scHighPass", 90 } }, {} },
        { "Master Touch", "Mastering",
          { { "style", 2 }, { "threshold", -14 }, { "ratio", 1.5f }, { "attack", 30 }, { "autoRelease", 1 } },
          "Very light glue for a finished mix: 1.5:1 with a slow attack. Aim for 1-2 dB of reduction on the loudest parts." },
        { "Drum Bus Smash", "Drums",
          { { "style", 1 }, { "threshold", -28 }, { "ratio", 8 }, { "attack", 5 }, { "release", 80 }, { "mix", 45 } }, {} },
        { "Kick Punch", "Drums",
          { { "style", 1 }, { "threshold", -18 }, { "ratio", 4 }, { "attack", 15 }, { "release", 60 } }, {} },
        { "Room Crush", "Drums",
          { { "style", 4 }, { "threshold", -35 }, { "ratio", 20 }, { "attack", 0.1f }, { "release", 100 }, { "mix", 35 } }, {} },
        { "Vocal Smooth", "Vocals",
          { { "style", 3 }, { "threshold", -22 }, { "ratio", 3 }, { "attack", 10 }, { "release", 300 } }, {} },
        { "Vocal Upfront", "Vocals",
          { { "style", 4 }, { "threshold", -20 }, { "ratio", 4 }, { "attack", 1 }, { "release", 120 }, { "scHighPass", 120 } }, {} },
        { "Podcast Voice Leveler", "Vocals",
          { { "style", 3 }, { "threshold", -26 }, { "ratio", 3.5f }, { "knee", 10 }, { "attack", 8 }, { "release", 200 }, { "scHighPass", 80 } },
          "Evens out a spoken voice: soft 3.5:1, high-passed detector so breaths and room rumble do not trigger it. Aim for 3-6 dB of reduction." },
        { "Acoustic Guitar Even", "Guitar",
          { { "style", 3 }, { "threshold", -24 }, { "ratio", 3 }, { "knee", 10 }, { "attack", 20 }, { "release", 250 } },
          "Smooths strumming and picking without squashing it: slow 20 ms attack keeps the pluck, 3:1 evens out the loud strums." },
        { "Bass Control", "Bass",
          { { "style", 0 }, { "threshold", -20 }, { "ratio", 4 }, { "attack", 25 }, { "release", 150 }, { "lookahead", 2 } }, {} },
        { "Bass DI Smooth", "Bass",
          { { "style", 3 }, { "threshold", -24 }, { "ratio", 3 }, { "attack", 10 }, { "release", 300 }, { "scHighPass", 50 }, { "color", 15 } },
          "Opto leveling for a DI or amp track: evens out notes, keeps the pluck, a touch of Color. Aim for 3-6 dB of reduction." },
        { "Bass Grit", "Bass",
          { { "style", 4 }, { "threshold", -28 }, { "ratio", 4 }, { "attack", 1 }, { "release", 40 }, { "scHighPass", 30 }, { "mix", 50 }, { "color", 70 } },
          "1176-style parallel squeeze: fast feedback compression plus Color grit, blended 50/50 with the dry bass so it reads on small speakers." },
        { "Bass Even", "Bass",
          { { "style", 2 }, { "threshold", -30 }, { "ratio", 3 }, { "attack", 15 }, { "autoRelease", 1 }, { "scHighPass", 90 } },
          "Glue with the detector high-passed at 90 Hz: low notes no longer pump the compressor, the body stays even." },
        { "Slap Control", "Bass",
          { { "style", 0 }, { "threshold", -16 }, { "ratio", 6 }, { "knee", 3 }, { "attack", 0.5f }, { "release", 60 }, { "lookahead", 1 }, { "scHighPass", 60 } },
          "Catches slap and pop peaks fast (0.5 ms attack, 1 ms lookahead) and lets go quickly; the notes between stay untouched." },
        { "Sidechain Pump", "Creative",
          { { "style", 0 }, { "threshold", -30 }, { "ratio", 10 }, { "attack", 1 }, { "release", 180 }, { "externalSc", 1 } },
          "Needs a key signal: route a kick (or any rhythmic track) to this plugin's sidechain input in your DAW. Without a key signal nothing is compressed." },
        { "Peak Catcher", "Mastering",
          { { "style", 0 }, { "threshold", -6 }, { "ratio", 100 }, { "knee", 0 }, { "attack", 0.01f }, { "release", 50 }, { "lookahead", 5 } },
          "A fast, hard compressor that only touches peaks above -6 dB (infinite ratio, 5 ms lookahead). It is not a true limiter: put Summit after it for a safe ceiling." },
    };
}
} // namespace vise
