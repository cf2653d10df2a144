#pragma once

#include "tarrow/ui/basalt/Finish.h"

namespace tarrow::basalt
{
// The basalt family's surfaces. Thread safety: message thread only (shadows come from the cache).

using Material = std::array<juce::Colour, 14>;

/** A dark glass well with a rim, an inset top shadow, a glare and a bottom light line. */
void drawGlassBox (juce::Graphics& g, juce::Rectangle<float> r, const Material& material);

/** The pearl key: raised when unlit, pressed in when lit; down brightens the face. */
void drawPearlKey (juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& icon, bool lit, float down);

/** The ceramic dial: ticks, cast and contact shadows, side, top, pointer channel and pointer. */
void drawCeramicDial (juce::Graphics& g, juce::Point<float> centre, float radius, float value, bool ticks, float hover);
} // namespace tarrow::basalt
