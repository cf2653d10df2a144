#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Where a component's drawing lands on the device: the context's physical pixel scale and the
    device position of the component's origin. Images made at device pixels and placed on whole
    device pixels are drawn as plain copies, never resampled.

    Thread safety: message thread only (it reads the component hierarchy).
*/
struct DevicePixels
{
    float scale = 1.0f;
    /** Device position of the owner's (0, 0); only its fraction matters, whole pixels cancel. */
    juce::Point<float> origin;

    /** The drawing context's scale, and the origin of `owner` within its window (none: whole pixels). */
    static DevicePixels of (juce::Graphics& g, const juce::Component* owner);

    /** The whole device pixels covering an area given in the owner's coordinates. */
    juce::Rectangle<int> cover (juce::Rectangle<float> local) const;

    /** Maps the owner's coordinates into an image whose top-left pixel is the device pixel `corner`. */
    juce::AffineTransform toImage (juce::Point<int> corner) const;

    /** Draws an image made at device pixels with its top-left on the device pixel `corner`. */
    void draw (juce::Graphics& g, const juce::Image& image, juce::Point<int> corner) const;

    /** The point of the owner's coordinates nearest to p that lies on whole device pixels. */
    juce::Point<float> snap (juce::Point<float> p) const;

    /** Names these device pixels in a picture's key: images made for the same name can be copied
        here unchanged. */
    juce::String key() const;
};
} // namespace tarrow
