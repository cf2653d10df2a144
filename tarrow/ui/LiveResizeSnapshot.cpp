#include "tarrow/ui/LiveResizeSnapshot.h"

#include "tarrow/ui/OpaqueCopy.h"

namespace tarrow
{
LiveResizeSnapshot::LiveResizeSnapshot (juce::Component& component, float pictureScale)
    : picture (component.createComponentSnapshot (component.getLocalBounds(), true, pictureScale)),
      scale (pictureScale)
{
}

void LiveResizeSnapshot::paint (juce::Graphics& g)
{
    // Nearest pixels: a step of the drag must cost little, and the settled size is painted anew.
    drawOpaqueImageNearest (g, picture, juce::AffineTransform::scale (1.0f / scale));
}
} // namespace tarrow
