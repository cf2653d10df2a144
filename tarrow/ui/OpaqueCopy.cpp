/*
 * Draws pictures by writing rows of pixels straight into the target of JUCE's software renderer,
 * and hands the drawing to JUCE where that cannot be done. The public functions look for a
 * software renderer behind the Graphics, take its current saved state and pass it to copyInto or
 * stretchInto. Those return false before touching a pixel when the clip, opacity, format or
 * transform does not suit, and true once the picture is dealt with, even if none of it falls in
 * the target. Both walk the clip's rectangles row by row, so the clip is kept without an edge
 * table.
 */
#include "tarrow/ui/OpaqueCopy.h"

#include <cstring>
#include <vector>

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
        // The member pointer has the type of the class that declares the stack, which is why it
        // applies to a renderer that is no StateAccess. The stack's operator-> gives the current
        // state.
        static State& of (Renderer& renderer) { return *(renderer.*(&StateAccess::stack)).operator->(); }
    };

    // What JUCE's renderer takes for a plain move (its own tolerances), so both give one picture.
    constexpr float translationTolerance = 0.002f;
    // 224 masks the top three bits of the 8-bit fraction, so a move passes when it lies less than
    // 32/256 of a pixel above a whole one: 10.1 becomes 2585, fraction 25, and passes; 10.9
    // becomes 2790, fraction 230, and fails.
    constexpr int subPixels = 256, wholeEnough = 224;

    // Tells whether t is a plain move and gives the move in whole pixels; offset is left alone
    // when it returns false. With nearest set, a fractional move passes too, since it is rounded
    // anyway.
    bool wholePixelMove (const juce::AffineTransform& t, bool nearest, juce::Point<int>& offset)
    {
        if (std::abs (t.mat01) >= translationTolerance || std::abs (t.mat10) >= translationTolerance
            || std::abs (t.mat00 - 1.0f) >= translationTolerance || std::abs (t.mat11 - 1.0f) >= translationTolerance)
            return false;

        const auto tx = (int) (t.getTranslationX() * (float) subPixels), ty = (int) (t.getTranslationY() * (float) subPixels);
        // Or-ing the two values tests both axes at once.
        if (! nearest && ((tx | ty) & wholeEnough) != 0)
            return false;

        // Adding half a pixel before the shift rounds to the nearest: 10.6 is 2713, plus 128 is
        // 2841, which shifts down to 11.
        offset = { (tx + subPixels / 2) >> 8, (ty + subPixels / 2) >> 8 };
        return true;
    }

    /** One row: 3 or 4 bytes a pixel in (blue, green, red first), 3 or 4 out, alpha 255 where
        the target has it. */
    void copyRow (juce::uint8* dest, int destStride, bool destAlpha, const juce::uint8* src, int srcStride, int count)
    {
        // Rows of equal layout go over in one piece. A four-byte target without alpha is kept out,
        // so that its padding is filled with 255 further down.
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
                // The fourth byte read is the next pixel's first; on a little-endian machine it
                // lands in the top byte, where the OR replaces it with 255. Bytes 10 20 30 40
                // (hex) are written as 10 20 30 ff.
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

    /** Calls row (y, part) for each row of each of the clip's rectangles within area. */
    template <typename Row>
    void forEachClippedRow (const Rectangles& rectangles, juce::Rectangle<int> area, Row&& row)
    {
        for (const auto& r : rectangles.clip)
        {
            // A rectangle that misses area gives an empty part, whose loop runs no rows.
            const auto part = r.getIntersection (area);
            for (int y = part.getY(); y < part.getBottom(); ++y)
                row (y, part);
        }
    }

    /** The clip's rectangles where an opaque image may be written straight into the target. */
    Rectangles* plainTarget (State& state, const juce::Image& image)
    {
        const auto isRgbOrArgb = [] (const juce::Image& i)
        { return i.getFormat() == juce::Image::RGB || i.getFormat() == juce::Image::ARGB; };

        // The graphics opacity sits in the fill colour's alpha, so anything below 255 needs real
        // blending and is left to JUCE.
        if (state.transparencyLayerAlpha < 1.0f || state.fillType.colour.getAlpha() != 0xff || ! isRgbOrArgb (state.image) || ! isRgbOrArgb (image))
            return nullptr;

        // A clip of another shape, or no clip region at all, gives null here, and the callers then
        // return false.
        return dynamic_cast<Rectangles*> (state.clip.get());
    }

    /** One row of a premultiplied ARGB picture over the target, blended as JUCE blends it. */
    template <typename DestPixel>
    void blendRow (juce::uint8* dest, int destStride, const juce::uint8* src, int srcStride, int count)
    {
        if (destStride == 4 && srcStride == 4)
        {
            // PixelARGB::blend spelt out on whole words, without a branch, so that it vectorises.
            constexpr juce::uint32 lanes = 0x00ff00ff;
            // Each 16-bit lane holds a sum that may pass 255. If bit 8 is set, 0x100 - 1 = 0xff is
            // or-ed in and the lane saturates: 0x130 gives 0xff. Otherwise 0x100 is or-ed in and
            // masked off: 0x80 stays 0x80.
            const auto clamp = [] (juce::uint32 x)
            { return (x | (0x01000100u - ((x >> 8) & lanes))) & lanes; };

            for (int i = 0; i < count; ++i)
            {
                juce::uint32 s, d;
                std::memcpy (&s, src + 4 * i, 4);
                std::memcpy (&d, dest + 4 * i, 4);
                // Counts from 256, so a source alpha of 0 leaves the target's lanes as they are
                // and 255 shifts them down to 0. At 128, a target value of 200 adds 200 * 128 >> 8
                // = 100. The largest product, 255 * 256, still fits its 16-bit lane.
                const auto alpha = 0x100u - (s >> 24);
                const auto rb = (s & lanes) + (((d & lanes) * alpha >> 8) & lanes);
                const auto ag = ((s >> 8) & lanes) + ((((d >> 8) & lanes) * alpha >> 8) & lanes);
                d = clamp (rb) | (clamp (ag) << 8);
                std::memcpy (dest + 4 * i, &d, 4);
            }
            return;
        }

        for (int i = 0; i < count; ++i, dest += destStride, src += srcStride)
            reinterpret_cast<DestPixel*> (dest)->blend (*reinterpret_cast<const juce::PixelARGB*> (src));
    }

    // Copies the image, or blends it if blend is set, where the transform joined with the state's
    // own is a whole-pixel move. On false the target is untouched and the caller must draw by
    // other means.
    bool copyInto (State& state, const juce::Image& image, const juce::AffineTransform& transform, bool blend)
    {
        juce::Point<int> offset;
        auto* rectangles = plainTarget (state, image);

        if (rectangles == nullptr || ! wholePixelMove (state.transform.getTransformWith (transform), state.interpolationQuality == juce::Graphics::lowResamplingQuality, offset))
            return false;

        // Cutting to the target's bounds keeps both pixel pointers in range: a 100 x 50 image
        // moved to (-10, 5) in a 60 x 40 target leaves x 0 to 60 and y 5 to 40.
        const auto area = image.getBounds().translated (offset.x, offset.y).getIntersection (state.image.getBounds());
        if (area.isEmpty())
            return true;

        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
        const auto destAlpha = state.image.getFormat() == juce::Image::ARGB;

        const auto line = [&] (int y, juce::Rectangle<int> part)
        {
            auto* out = dest.getPixelPointer (part.getX(), y);
            const auto* in = src.getPixelPointer (part.getX() - offset.x, y - offset.y);

            if (! blend)
                copyRow (out, dest.pixelStride, destAlpha, in, src.pixelStride, part.getWidth());
            else if (destAlpha)
                blendRow<juce::PixelARGB> (out, dest.pixelStride, in, src.pixelStride, part.getWidth());
            else
                blendRow<juce::PixelRGB> (out, dest.pixelStride, in, src.pixelStride, part.getWidth());
        };
        forEachClippedRow (*rectangles, area, line);

        return true;
    }

    /** Source pixel under the centre of target pixel i, for a scale and an offset along one axis;
        -1 outside the source. */
    int sourceIndex (int i, float scale, float offset, int size)
    {
        // The floor matters left of the source: with scale 2 and offset 10, pixel 9 gives -0.25,
        // which a bare cast would turn into column 0 instead of -1. Pixel 13 gives 1.75, so column
        // 1.
        const auto s = (int) std::floor (((float) i + 0.5f - offset) / scale);
        return s >= 0 && s < size ? s : -1;
    }

    // Takes upright scales without mirroring or rotation, as sourceIndex treats each axis by
    // itself and divides by its scale.
    bool stretchInto (State& state, const juce::Image& image, const juce::AffineTransform& transform)
    {
        auto* rectangles = plainTarget (state, image);
        const auto t = state.transform.getTransformWith (transform);

        if (rectangles == nullptr || t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat11 <= 0.0f)
            return false;

        // The container rounds outwards, so it can hold edge pixels whose centres lie outside the
        // image; sourceIndex gives -1 for those and they are left unpainted.
        const auto area = image.getBounds().toFloat().transformedBy (t).getSmallestIntegerContainer().getIntersection (state.image.getBounds());
        if (area.isEmpty())
            return true;

        // The column lookup is the same for all rows, so it is worked out once, counted from
        // area's left edge.
        std::vector<int> columns ((size_t) area.getWidth());
        for (int x = area.getX(); x < area.getRight(); ++x)
            columns[(size_t) (x - area.getX())] = sourceIndex (x, t.mat00, t.mat02, image.getWidth());

        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
        const auto destAlpha = state.image.getFormat() == juce::Image::ARGB;

        const auto line = [&] (int y, juce::Rectangle<int> part)
        {
            const auto row = sourceIndex (y, t.mat11, t.mat12, image.getHeight());
            if (row < 0)
                return;

            auto* out = dest.getPixelPointer (part.getX(), y);
            const auto* in = src.getLinePointer (row);
            for (int x = part.getX(); x < part.getRight(); ++x, out += dest.pixelStride)
                if (const auto column = columns[(size_t) (x - area.getX())]; column >= 0)
                    copyRow (out, dest.pixelStride, destAlpha, in + column * src.pixelStride, src.pixelStride, 1);
        };
        forEachClippedRow (*rectangles, area, line);

        return true;
    }
} // namespace

void drawOpaqueImageNearest (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    if (auto* renderer = dynamic_cast<Renderer*> (&g.getInternalContext()))
        if (stretchInto (StateAccess::of (*renderer), image, transform))
            return;

    // The saved state puts the caller's resampling quality back on return.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, transform);
}

void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    // With blend false the source's alpha is never looked at: the caller vouches that the image is
    // opaque, or what lies beneath is lost.
    if (auto* renderer = dynamic_cast<Renderer*> (&g.getInternalContext()))
        if (copyInto (StateAccess::of (*renderer), image, transform, false))
            return;

    g.drawImageTransformed (image, transform);
}

void drawPicture (juce::Graphics& g, const juce::Image& picture, const juce::AffineTransform& transform)
{
    // blendRow reads source pixels as PixelARGB, so a picture in another format must go to JUCE.
    if (auto* renderer = dynamic_cast<Renderer*> (&g.getInternalContext()))
        if (picture.getFormat() == juce::Image::ARGB && copyInto (StateAccess::of (*renderer), picture, transform, true))
            return;

    g.drawImageTransformed (picture, transform);
}
} // namespace tarrow
