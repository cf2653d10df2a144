#pragma once

namespace vise
{
/** The parameters as the engine sees them during one block, in real units. */
struct EngineSettings
{
    float threshold = -18.0f; // dB
    float ratio = 4.0f; // :1
    float knee = 6.0f; // dB
    float attack = 10.0f; // ms
    float release = 120.0f; // ms
    bool autoRelease = false; // release knob at its bottom end
    float lookahead = 0.0f; // ms
    float range = 60.0f; // dB
    float scHighPass = 20.0f; // Hz
    float link = 100.0f; // percent
    int style = 0;
    float makeup = 0.0f; // dB
    bool autoMakeup = true;
    float mix = 100.0f; // percent
    bool externalSc = false;
    float color = 0.0f; // percent
};

/** Every field alike: what the engine built for one block holds for the other. */
inline bool operator== (const EngineSettings& a, const EngineSettings& b) noexcept
{
    return a.threshold == b.threshold && a.ratio == b.ratio && a.knee == b.knee && a.attack == b.attack && a.release == b.release
           && a.autoRelease == b.autoRelease && a.lookahead == b.lookahead && a.range == b.range && a.scHighPass == b.scHighPass
           && a.link == b.link && a.style == b.style && a.makeup == b.makeup && a.autoMakeup == b.autoMakeup && a.mix == b.mix
           && a.externalSc == b.externalSc && a.color == b.color;
}
inline bool operator!= (const EngineSettings& a, const EngineSettings& b) noexcept { return ! (a == b); }

/** The release knob selects auto release at or below this normalised value (its bottom end). */
inline constexpr float autoReleaseBelow = 0.0001f;
} // namespace vise
