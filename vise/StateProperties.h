#pragma once

namespace vise::properties
{
// The compressor's own properties of the state tree, saved with the project: never rename.
inline constexpr const char* grRange = "grRange"; // the history screen's gain-reduction range, dB
inline constexpr const char* scPlateOpen = "scPlateOpen"; // whether the advanced plate is open
} // namespace vise::properties
