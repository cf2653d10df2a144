/*
 * Reads vertical metrics out of a font's raw bytes and, on certain Windows builds, uses them to
 * wrap the system typeface so that its glyphs are sized by the hhea heights. Parsing finds two
 * tables through the font's directory and yields nothing when either is absent or cut short. The
 * wrapper multiplies glyph positions and outlines by one ratio.
 */
#include "tarrow/ui/FontTables.h"

namespace tarrow
{
namespace
{
    constexpr size_t tableDirectoryStart = 12, tableRecordSize = 16;
    constexpr size_t typoAscenderOffset = 68, typoDescenderOffset = 70; // in OS/2, every version
    constexpr size_t winAscentOffset = 74, winDescentOffset = 76;
    constexpr size_t hheaAscenderOffset = 4, hheaDescenderOffset = 6;

    // Big-endian reads over memory it does not own. The readers check nothing themselves, so has()
    // must confirm the range first.
    struct Bytes
    {
        const juce::uint8* data;
        size_t size;

        // Subtracting from size cannot wrap, where adding offset and length could: with size 100,
        // offset 98 and length 4, only 2 bytes are left, so it fails.
        bool has (size_t offset, size_t length) const noexcept { return offset <= size && length <= size - offset; }
        int u16 (size_t offset) const noexcept { return (data[offset] << 8) | data[offset + 1]; }
        int s16 (size_t offset) const noexcept { return (int) (juce::int16) (juce::uint16) u16 (offset); }
        juce::uint32 u32 (size_t offset) const noexcept
        {
            return ((juce::uint32) u16 (offset) << 16) | (juce::uint32) u16 (offset + 2);
        }
    };

    /** Where a table starts, when it is there whole and at least `needed` long. */
    std::optional<size_t> findTable (const Bytes& font, const char* tag, size_t needed)
    {
        if (! font.has (0, tableDirectoryStart))
            return std::nullopt;

        const auto numTables = (size_t) font.u16 (4);
        const auto wanted = ((juce::uint32) (juce::uint8) tag[0] << 24) | ((juce::uint32) (juce::uint8) tag[1] << 16)
                            | ((juce::uint32) (juce::uint8) tag[2] << 8) | (juce::uint32) (juce::uint8) tag[3];

        for (size_t i = 0; i < numTables; ++i)
        {
            const auto record = tableDirectoryStart + i * tableRecordSize;
            if (! font.has (record, tableRecordSize))
                return std::nullopt;

            if (font.u32 (record) != wanted)
                continue;

            const auto offset = (size_t) font.u32 (record + 8), length = (size_t) font.u32 (record + 12);
            // A table of at least needed bytes that lies wholly inside the font lets the caller
            // read its fixed offsets without further checks.
            if (length < needed || ! font.has (offset, length))
                return std::nullopt;
            return offset;
        }

        return std::nullopt;
    }
} // namespace

float VerticalMetrics::windowsToHheaScale() const noexcept
{
    const auto hhea = ascender - descender, windows = winAscent + winDescent;
    // With ascender 1000, descender -250, winAscent 1100 and winDescent 300 this is 1400 / 1250 =
    // 1.12. A height of zero or less gives 1, which leaves glyphs unscaled.
    return hhea > 0 && windows > 0 ? (float) windows / (float) hhea : 1.0f;
}

float VerticalMetrics::hheaAscent() const noexcept
{
    const auto hhea = ascender - descender;
    return hhea > 0 ? (float) ascender / (float) hhea : 1.0f;
}

std::optional<VerticalMetrics> readVerticalMetrics (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const Bytes font { static_cast<const juce::uint8*> (data), size };
    const auto os2 = findTable (font, "OS/2", winDescentOffset + 2);
    const auto hhea = findTable (font, "hhea", hheaDescenderOffset + 2);

    if (! os2 || ! hhea)
        return std::nullopt;

    VerticalMetrics m;
    m.winAscent = font.u16 (*os2 + winAscentOffset);
    m.winDescent = font.u16 (*os2 + winDescentOffset);
    m.ascender = font.s16 (*hhea + hheaAscenderOffset);
    m.descender = font.s16 (*hhea + hheaDescenderOffset);

    // FreeType's own fallbacks for a font whose hhea gives no heights.
    if (m.ascender == 0 && m.descender == 0)
    {
        m.ascender = font.s16 (*os2 + typoAscenderOffset);
        m.descender = font.s16 (*os2 + typoDescenderOffset);
    }
    if (m.ascender == 0 && m.descender == 0)
    {
        m.ascender = m.winAscent;
        // winDescent is positive below the baseline, while descender is negative there, hence the
        // sign change.
        m.descender = -m.winDescent;
    }

    return m;
}

// The base class is initialised first, so the name and style are read before inner is moved away.
// inner must not be null.
RescaledTypeface::RescaledTypeface (juce::Typeface::Ptr inner, float scale, float newAscent)
    : juce::Typeface (inner->getName(), inner->getStyle()), wrapped (std::move (inner)), factor (scale), ascent (newAscent)
{
}

void RescaledTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets)
{
    wrapped->getGlyphPositions (text, glyphs, offsets);
    for (auto& x : offsets)
        x *= factor;
}

bool RescaledTypeface::getOutlineForGlyph (int glyph, juce::Path& path)
{
    if (! wrapped->getOutlineForGlyph (glyph, path))
        return false;

    // The same factor as for the positions, so that shapes and spacing stay in proportion.
    path.applyTransform (juce::AffineTransform::scale (factor));
    return true;
}

juce::Typeface::Ptr typefaceAtHheaSize (const void* data, size_t size)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

#if JUCE_WINDOWS && (JUCE_MINGW || ! JUCE_USE_DIRECTWRITE)
    // If the metrics cannot be read, the typeface is returned unwrapped.
    if (typeface != nullptr)
        if (const auto metrics = readVerticalMetrics (data, size))
            typeface = new RescaledTypeface (typeface, metrics->windowsToHheaScale(), metrics->hheaAscent());
#endif

    return typeface;
}
} // namespace tarrow
