#pragma once

#include "tarrow/ui/basalt/Finish.h"

namespace tarrow::basalt
{
/** One caller's rendered plate and the parameters it was made with. */
struct PlateCache
{
    juce::Image image;
    int width = 0, height = 0;
    float scale = 0.0f;
    int seed = 0, material = -1;
    bool wide = false;
    /** How many times this record was rendered. */
    int renders = 0;
    /** The image resampled once to the device's pixels, and the device scale it was made for. */
    juce::Image device;
    float deviceScale = 0.0f;
};

/** Draws the stone plate for the area, re-rendering into the cache only when its size, render
    scale (beyond 0.01) or parameters changed. The owner places it on whole device pixels: the
    rendered image is resampled to the device once and then only copied.

    Thread safety: message thread only.
*/
void drawPlate (juce::Graphics& g, const juce::Component* owner, juce::Rectangle<float> area, int seed, int material, PlateCache& cache);

/** Renders a plate of w x h logical pixels into an image with a 32 px margin, at the scale. */
juce::Image renderPlate (int width, int height, float scale, int seed, int material);

/** Fills the image (the plate's body at device resolution) with the deterministic stone surface. */
void renderStoneTexture (juce::Image& image, int seed, juce::Colour baseColour, float scale);
} // namespace tarrow::basalt
