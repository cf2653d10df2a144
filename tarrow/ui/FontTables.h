#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tarrow
{
/** The vertical metrics of a TrueType or OpenType font, read from its own tables, and the
    typeface that draws a face at the size another system's line height gives it.

    FreeType (Linux) scales a face so that its height is hhea ascender - descender; JUCE's Windows
    fallback without DirectWrite (the MinGW build) scales it by the Windows line height, OS/2
    winAscent + winDescent, so every face with a taller Windows line is drawn smaller there.

    Thread safety: stateless functions; a typeface as JUCE's (message thread).
*/
struct VerticalMetrics
{
    int winAscent = 0, winDescent = 0; // OS/2, both measured downwards-positive
    int ascender = 0, descender = 0; // hhea (as FreeType reads it), descender negative

    /** How much larger the hhea-sized text is than the Windows-sized one. */
    float windowsToHheaScale() const noexcept;
    /** The ascent as a share of the hhea height (what FreeType reports). */
    float hheaAscent() const noexcept;
};

/** Null when the data is no font, has neither table, or a table is cut short. */
std::optional<VerticalMetrics> readVerticalMetrics (const void* data, size_t size);

/** Another typeface's glyphs, advances and heights scaled by a factor about the baseline, with its
    ascent replaced: `scale` = 2 draws the glyphs twice as large at the same font height. */
class RescaledTypeface final : public juce::Typeface
{
public:
    RescaledTypeface (juce::Typeface::Ptr inner, float scale, float ascent);

    float getAscent() const override { return ascent; }
    float getDescent() const override { return 1.0f - ascent; }
    float getHeightToPointsFactor() const override { return wrapped->getHeightToPointsFactor() * factor; }
    float getStringWidth (const juce::String& text) override { return wrapped->getStringWidth (text) * factor; }
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override;
    bool getOutlineForGlyph (int glyph, juce::Path& path) override;
    bool isHinted() const override { return wrapped->isHinted(); }

private:
    juce::Typeface::Ptr wrapped;
    float factor, ascent;
};

/** The embedded face as this platform's JUCE draws it, sized as FreeType sizes it: on the
    Windows build without DirectWrite rescaled by its own tables, elsewhere unchanged. */
juce::Typeface::Ptr typefaceAtHheaSize (const void* data, size_t size);
} // namespace tarrow
