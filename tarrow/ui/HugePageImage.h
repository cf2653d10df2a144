#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarrow
{
/** Software images for large, long-lived pixel buffers that are walked down their columns. On
    Linux the pixels of an image of a megabyte or more are asked to lie on huge pages, which
    spares the address translations of a walk that crosses a page on every row; the system may
    decline, and then they are ordinary pages. Elsewhere, and for small images, they are ordinary
    software images. Either way the image behaves as a software image in every respect.
*/
class HugePageImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat format, int width, int height, bool clearImage) const override;
    int getTypeID() const override;

    /** True if the image's pixels were given to the system as a candidate for huge pages. */
    static bool isOnHugePages (const juce::Image& image);
};
} // namespace tarrow
