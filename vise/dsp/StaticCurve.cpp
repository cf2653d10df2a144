/*
 * Builds a GainComputer from the settings and their style's row on each call.
 */
#include "vise/dsp/StaticCurve.h"

#include "vise/dsp/GainComputer.h"

namespace vise
{
float staticCurve (const EngineSettings& settings, float inputDb) noexcept
{
    return GainComputer::fromSettings (settings, styleTraits (settings.style)).staticCurve (inputDb);
}
} // namespace vise
