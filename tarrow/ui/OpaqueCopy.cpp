#include "tarrow/ui/OpaqueCopy.h"

#include <cstring>

namespace tarrow
{
namespace
{
    using Renderer = juce::LowLevelGraphicsSoftwareRenderer;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using Rectangles = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

    /** JUCE 7.0.5 keeps the renderer's state to itself; a member pointer formed in a derived
        class reaches it on any renderer. */
    struct StateAccess : Renderer
    {
        static State& of (Renderer& renderer) { return *(renderer.*(&StateAccess::stack)).operator->(); }
    };

    // What JUCE's renderer takes for a plain move (its own tolerances), so both give one picture.
    constexpr float translationTolerance = 0.002f;
    constexpr int subPixels = 256, wholeEnough = 224;

    bool wholePixelMove (const juce::AffineTransform& t, bool nearest, juce::Point<int>& offset)
    {
        if (std::abs (t.mat01) >= translationTolerance || std::abs (t.mat10) >= translationTolerance
            || std::abs (t.mat00 - 1.0f) >= translationTolerance || std::abs (t.mat11 - 1.0f) >= translationTolerance)
            return false;

        const auto tx = (int) (t.getTranslationX() * (float) subPixels), ty = (int) (t.getTranslationY() * (float) subPixels);
        if (! nearest && ((tx | ty) & wholeEnough) != 0)
            return false;

        offset = { (tx + subPixels / 2) >> 8, (ty + subPixels / 2) >> 8 };
        return true;
    }

    /** One row: 3 or 4 bytes a pixel in (blue, green, red first), 3 or 4 out, alpha 255 where
        the target has it. */
    void copyRow (juce::uint8* dest, int destStride, bool destAlpha, const juce::uint8* src, int srcStride, int count)
    {
        if (destStride == srcStride && (destAlpha || srcStride == 3))
        {
            std::memcpy (dest, src, (size_t) (count * srcStride));
            return;
        }

#if JUCE_LITTLE_ENDIAN
        if (destStride == 4 && srcStride == 3 && count > 0)
        {
            // Four bytes read at a time: the last pixel's are read alone, never past the row.
            for (int i = 0; i < count - 1; ++i)
            {
                juce::uint32 v;
                std::memcpy (&v, src + 3 * i, 4);
                v |= 0xff000000u;
                std::memcpy (dest + 4 * i, &v, 4);
            }
            const auto last = count - 1;
            const juce::uint32 v = 0xff000000u | (juce::uint32) src[3 * last] | ((juce::uint32) src[3 * last + 1] << 8) | ((juce::uint32) src[3 * last + 2] << 16);
            std::memcpy (dest + 4 * last, &v, 4);
            return;
        }
#endif

        for (int i = 0; i < count; ++i, dest += destStride, src += srcStride)
        {
            dest[0] = src[0];
            dest[1] = src[1];
            dest[2] = src[2];
            if (destStride == 4)
                dest[3] = 0xff; // opaque, or the padding of an RGB pixel
        }
    }

    bool copyInto (State& state, const juce::Image& image, const juce::AffineTransform& transform)
    {
        const auto isRgbOrArgb = [] (const juce::Image& i)
        { return i.getFormat() == juce::Image::RGB || i.getFormat() == juce::Image::ARGB; };

        juce::Point<int> offset;
        auto* rectangles = dynamic_cast<Rectangles*> (state.clip.get());

        if (rectangles == nullptr || state.transparencyLayerAlpha < 1.0f || state.fillType.colour.getAlpha() != 0xff
            || ! isRgbOrArgb (state.image) || ! isRgbOrArgb (image) || ! wholePixelMove (state.transform.getTransformWith (transform), state.interpolationQuality == juce::Graphics::lowResamplingQuality, offset))
            return false;

        const auto area = image.getBounds().translated (offset.x, offset.y).getIntersection (state.image.getBounds());
        if (area.isEmpty())
            return true;

        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
        const auto destAlpha = state.image.getFormat() == juce::Image::ARGB;

        for (const auto& r : rectangles->clip)
        {
            const auto part = r.getIntersection (area);
            for (int y = part.getY(); y < part.getBottom(); ++y)
                copyRow (dest.getPixelPointer (part.getX(), y), dest.pixelStride, destAlpha, src.getPixelPointer (part.getX() - offset.x, y - offset.y), src.pixelStride, part.getWidth());
        }

        return true;
    }
} // namespace

void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    if (auto* renderer = dynamic_cast<Renderer*> (&g.getInternalContext()))
        if (copyInto (StateAccess::of (*renderer), image, transform))
            return;

    g.drawImageTransformed (image, transform);
}
} // namespace tarrow
