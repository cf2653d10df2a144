/*
 * Turns the embedded font data into JUCE typefaces and hands out fonts built on them. The font
 * functions pick a face from a weight, fontFor asks the cache for its typeface and sets the
 * height, and the cache loads a face on its first request through typefaceAtHheaSize. A tabular
 * request wraps the cached plain typeface in a second one that rewrites glyph positions. The cache
 * has no lock, so its callers must share one thread.
 */
#include "tarrow/ui/Fonts.h"

#include "tarrow/ui/FontTables.h"

#include <CorvelBinaryData.h>

namespace tarrow
{
namespace
{
    struct EmbeddedFace
    {
        const char* data;
        int size;
    };

    EmbeddedFace embeddedFace (FontCache::Face face)
    {
        using namespace CorvelBinaryData;

        switch (face)
        {
            case FontCache::geistRegular:
                return { Geist_400Regular_ttf, Geist_400Regular_ttfSize };
            case FontCache::geistMedium:
                return { Geist_500Medium_ttf, Geist_500Medium_ttfSize };
            case FontCache::geistSemiBold:
                return { Geist_600SemiBold_ttf, Geist_600SemiBold_ttfSize };
            case FontCache::geistBold:
                return { Geist_700Bold_ttf, Geist_700Bold_ttfSize };
            case FontCache::geistExtraBold:
                return { Geist_800ExtraBold_ttf, Geist_800ExtraBold_ttfSize };
            case FontCache::interRegular:
                return { Inter_400Regular_ttf, Inter_400Regular_ttfSize };
            case FontCache::interMedium:
                return { Inter_500Medium_ttf, Inter_500Medium_ttfSize };
            case FontCache::interSemiBold:
                return { Inter_600SemiBold_ttf, Inter_600SemiBold_ttfSize };
            case FontCache::interBold:
                return { Inter_700Bold_ttf, Inter_700Bold_ttfSize };
            case FontCache::condensedMedium:
                return { RobotoCondensed_500Medium_ttf, RobotoCondensed_500Medium_ttfSize };
            case FontCache::condensedBold:
                return { RobotoCondensed_700Bold_ttf, RobotoCondensed_700Bold_ttfSize };
            case FontCache::brand:
                return { SedgwickAveDisplay_400Regular_ttf, SedgwickAveDisplay_400Regular_ttfSize };
            case FontCache::numFaces:
                break;
        }

        return { nullptr, 0 };
    }

    /** Lays digits out on one fixed advance; everything else passes through to the wrapped face. */
    class TabularTypeface final : public juce::Typeface
    {
    public:
        // The base class is initialised before the member, so the name and style are read while
        // inner still holds the typeface.
        explicit TabularTypeface (juce::Typeface::Ptr inner)
            : juce::Typeface (inner->getName(), inner->getStyle()), wrapped (std::move (inner))
        {
            for (juce::juce_wchar d = '0'; d <= '9'; ++d)
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                wrapped->getGlyphPositions (juce::String::charToString (d), glyphs, offsets);

                // There is one offset more than there are glyphs, so a digit's advance is the
                // second offset minus the first; with fewer there is nothing to measure.
                if (offsets.size() >= 2)
                    digitAdvance = juce::jmax (digitAdvance, offsets[1] - offsets[0]);
            }
        }

        float getAscent() const override { return wrapped->getAscent(); }
        float getDescent() const override { return wrapped->getDescent(); }
        float getHeightToPointsFactor() const override { return wrapped->getHeightToPointsFactor(); }

        float getStringWidth (const juce::String& text) override
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            // Measured through this class's own layout, because the wrapped face would count
            // digits at their natural advances.
            getGlyphPositions (text, glyphs, offsets);
            return offsets.isEmpty() ? 0.0f : offsets.getLast();
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
        {
            juce::Array<float> inner;
            wrapped->getGlyphPositions (text, glyphs, inner);

            offsets.clearQuick();
            offsets.ensureStorageAllocated (inner.size());
            auto chars = text.getCharPointer();
            float x = 0.0f;

            // Stops before the last entry, which is the end of the text and not a glyph.
            // Characters are read in step with glyphs, which relies on one glyph per character.
            for (int i = 0; i + 1 < inner.size(); ++i)
            {
                const auto c = chars.getAndAdvance();
                const auto advance = inner[i + 1] - inner[i];

                if (c >= '0' && c <= '9')
                {
                    // Half the spare room goes on each side: with a digitAdvance of 0.6, a digit
                    // 0.4 wide is drawn at x + 0.1 and x moves on by 0.6.
                    offsets.add (x + (digitAdvance - advance) * 0.5f);
                    x += digitAdvance;
                }
                else
                {
                    offsets.add (x);
                    x += advance;
                }
            }

            // The closing offset is the total width, which getStringWidth reads back as the last
            // entry.
            offsets.add (x);
        }

        bool getOutlineForGlyph (int glyph, juce::Path& path) override { return wrapped->getOutlineForGlyph (glyph, path); }

        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float height) override
        {
            return wrapped->getEdgeTableForGlyph (glyph, t, height);
        }

        bool isHinted() const override { return wrapped->isHinted(); }

    private:
        juce::Typeface::Ptr wrapped;
        float digitAdvance = 0.0f;
    };

    juce::Font fontFor (FontCache::Face face, float height, bool tabular)
    {
        if (auto tf = FontCache::getInstance().get (face, tabular))
            return juce::Font (tf).withHeight (height);

        return juce::Font (height);
    }
} // namespace

FontCache* FontCache::instance = nullptr;

FontCache::~FontCache()
{
    // Cleared so that a later getInstance builds a new cache instead of returning the deleted one.
    instance = nullptr;
}

FontCache& FontCache::getInstance()
{
    if (instance == nullptr)
        instance = new FontCache();

    return *instance;
}

juce::Typeface::Ptr FontCache::get (Face face, bool tabular)
{
    if (face < 0 || face >= numFaces)
        return nullptr;

    auto& slot = slots[face];

    // A face that could not be loaded leaves its slot null, so the next request tries again and
    // numCreated stays as it was.
    if (slot == nullptr)
    {
        const auto data = embeddedFace (face);

        if (data.data != nullptr && data.size > 0)
            slot = typefaceAtHheaSize (data.data, (size_t) data.size);

        if (slot != nullptr)
            ++numCreated;
    }

    if (! tabular || slot == nullptr)
        return slot;

    auto& tab = tabularSlots[face];

    if (tab == nullptr)
    {
        tab = new TabularTypeface (slot);
        ++numCreated;
    }

    return tab;
}

juce::Font uiFont (float height, int weight, bool tabular)
{
    // Relies on the Geist faces standing in weight order in the enum: weight 2 gives
    // geistSemiBold, and 7 is limited to 4, geistExtraBold.
    const auto face = (FontCache::Face) (FontCache::geistRegular + juce::jlimit (0, 4, weight));
    return fontFor (face, height, tabular);
}

juce::Font basaltFont (float height, int weight)
{
    const auto face = (FontCache::Face) (FontCache::interRegular + juce::jlimit (0, 3, weight));
    return fontFor (face, juce::jmax (height, 12.5f), false);
}

juce::Font condensedFont (float size, int weight, bool tabular)
{
    // Weight 3 still gives Medium and 4 gives Bold. A size of 10 makes a font 13.55 high, with
    // extra spacing of 0.02 of that height between letters.
    const auto face = weight <= 3 ? FontCache::condensedMedium : FontCache::condensedBold;
    return fontFor (face, size * 1.355f, tabular).withExtraKerningFactor (0.02f);
}

juce::Font brandFont (float height)
{
    return fontFor (FontCache::brand, height, false);
}
} // namespace tarrow
