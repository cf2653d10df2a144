#pragma once

namespace vise::ids
{
// The compressor's parameter ids, in host order (the framework adds "bypass"). Saved in projects
// and preset files: never rename.
inline constexpr const char* threshold = "threshold";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* knee = "knee";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* autoRelease = "autoRelease";
inline constexpr const char* lookahead = "lookahead";
inline constexpr const char* range = "range";
inline constexpr const char* scHighPass = "scHighPass";
inline constexpr const char* link = "link";
inline constexpr const char* style = "style";
inline constexpr const char* makeup = "makeup";
inline constexpr const char* autoMakeup = "autoMakeup";
inline constexpr const char* mix = "mix";
inline constexpr const char* externalSc = "externalSc";
inline constexpr const char* color = "color";
} // namespace vise::ids
