#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarrow
{
/** Draws an opaque image (every pixel's alpha 255) through a transform. Where JUCE's software
    renderer would only copy it (a whole-pixel move, full opacity, a clip of rectangles), its rows
    are copied straight into the target in the target's pixel format: JUCE copies RGB into ARGB
    one blended pixel at a time, which costs a window a good part of a frame that moves
    everywhere. Anywhere else it is JUCE's drawImageTransformed, whose result this matches.

    Thread safety: that of the Graphics (message thread for a window's).
*/
void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

/** Draws a picture (ARGB, premultiplied, as JUCE makes them) through a transform, blended as
    JUCE blends it; written straight into the target where drawOpaqueImage would be (JUCE builds
    an edge table for every such copy), and JUCE's own drawing elsewhere. */
void drawPicture (juce::Graphics& g, const juce::Image& picture, const juce::AffineTransform& transform);

/** Draws an opaque image stretched with the nearest pixels (each target pixel takes the source
    pixel under its centre), for a picture shown a moment: a live resize's steps. Written straight
    into the target where drawOpaqueImage would be, and JUCE's nearest-pixel drawing elsewhere. */
void drawOpaqueImageNearest (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);
} // namespace tarrow
