#pragma once

#include "tarrow/presets/FactoryPreset.h"

namespace vise
{
/** The compressor's factory preset table, in list order. */
tarrow::FactoryPresetList createFactoryPresets();
} // namespace vise
