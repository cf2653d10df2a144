#pragma once

#include "tarrow/ui/basalt/Finish.h"

namespace tarrow::basalt
{
/** Draws the stone plate for the area: its stone rendered at no less than twice the device's
    pixels (once per size, scale and parameters, for the whole process) and resampled, placed on
    whole device pixels of the owner. Owners keep the result as a cached picture of
    `plateExtent (area)`, so it is resampled once per device scale.

    Thread safety: message thread only.
*/
void drawPlate (juce::Graphics& g, const juce::Component* owner, juce::Rectangle<float> area, int seed, int material);

/** What a plate drawn for the area covers, its shadows included. */
juce::Rectangle<float> plateExtent (juce::Rectangle<float> area);

/** Renders a plate of w x h logical pixels into an image with a 32 px margin, at the scale. */
juce::Image renderPlate (int width, int height, float scale, int seed, int material);

/** Fills the image (the plate's body at device resolution) with the deterministic stone surface. */
void renderStoneTexture (juce::Image& image, int seed, juce::Colour baseColour, float scale);
} // namespace tarrow::basalt
