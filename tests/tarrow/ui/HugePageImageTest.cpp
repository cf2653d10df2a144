#include "tarrow/ui/HugePageImage.h"

#include <gtest/gtest.h>

using tarrow::HugePageImageType;

namespace
{
struct ImageCase
{
    juce::Image::PixelFormat format;
    int width, height;
    bool large; // at least one huge page of pixels
};

const ImageCase imageCases[] {
    { juce::Image::RGB, 17, 9, false },
    { juce::Image::ARGB, 17, 9, false },
    { juce::Image::SingleChannel, 17, 9, false },
    { juce::Image::RGB, 600, 400, false }, // under a megabyte
    { juce::Image::RGB, 820, 516, true }, // over a megabyte, under a huge page
    { juce::Image::RGB, 1641, 1033, true }, // an odd width: rows padded to four bytes
    { juce::Image::ARGB, 1024, 512, true }, // exactly one huge page
};

juce::String describe (const ImageCase& c) { return juce::String (c.width) + "x" + juce::String (c.height) + " format " + juce::String ((int) c.format); }
} // namespace

// Whatever memory holds them, the images are laid out, cleared, drawn into and copied exactly as
// software images are.
TEST (HugePageImage, BehavesAsASoftwareImage)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (describe (c).toStdString());
        juce::Image image (c.format, c.width, c.height, true, HugePageImageType());
        const juce::Image reference (c.format, c.width, c.height, true, juce::SoftwareImageType());

        {
            const juce::Image::BitmapData ours (image, juce::Image::BitmapData::readOnly), theirs (reference, juce::Image::BitmapData::readOnly);
            ASSERT_EQ (ours.lineStride, theirs.lineStride);
            ASSERT_EQ (ours.pixelStride, theirs.pixelStride);
            EXPECT_EQ (ours.size, theirs.size);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (ours.getPixelPointer (3, 2)) - reinterpret_cast<std::uintptr_t> (ours.data), (std::uintptr_t) (3 * ours.pixelStride + 2 * ours.lineStride));
        }

        EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getARGB(), reference.getPixelAt (c.width - 1, c.height - 1).getARGB()) << "cleared";

        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.fillRect (c.width / 2, 0, c.width - c.width / 2, c.height);
        }

        const auto copy = image.createCopy();
        EXPECT_EQ (copy.getPixelData()->createType()->getTypeID(), HugePageImageType().getTypeID()) << "copies keep the type";

        for (const auto& probe : { juce::Image (image), copy })
        {
            EXPECT_EQ (probe.getPixelAt (c.width - 1, c.height - 1).getBrightness(), 1.0f);
            EXPECT_EQ (probe.getPixelAt (0, c.height - 1).getBrightness(), 0.0f);
        }

#if JUCE_LINUX
        // A kernel built without huge pages has no such switch and declines them.
        const auto kernelHasThem = juce::File ("/sys/kernel/mm/transparent_hugepage/enabled").exists();
        EXPECT_EQ (HugePageImageType::isOnHugePages (image), c.large && kernelHasThem) << "large images are offered to the system for huge pages";
#else
        EXPECT_FALSE (HugePageImageType::isOnHugePages (image));
#endif
        EXPECT_FALSE (HugePageImageType::isOnHugePages (reference));
    }
}
