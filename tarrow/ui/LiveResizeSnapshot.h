#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Stands in for a component and its children while the window is resized live: the picture they
    had when the resize began, stretched to each new size, so that a step of the drag costs one
    image draw instead of a full paint at a new scale. Their own repaints wait until it is removed.

    Thread safety: message thread only.
*/
class LiveResizeSnapshot : public juce::CachedComponentImage
{
public:
    /** Paints the component once at the scale (device pixels per unit) to hold its picture. */
    LiveResizeSnapshot (juce::Component& component, float scale);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>&) override { return false; }
    void releaseResources() override {}

    const juce::Image& getPicture() const noexcept { return picture; }

private:
    juce::Image picture;
    float scale;
};
} // namespace tarrow
