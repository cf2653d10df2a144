#pragma once

#include "vise/dsp/EngineSettings.h"

namespace vise
{
/** Steady-state output level in dB for a steady input level in dB (no ballistics, no makeup). */
float staticCurve (const EngineSettings& settings, float inputDb) noexcept;
} // namespace vise
