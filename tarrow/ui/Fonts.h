#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** The embedded faces, turned into typefaces on first request and kept for the process.

    Tabular figures: JUCE cannot switch OpenType features, so a tabular request gets a wrapping
    typeface that lays every digit out on one fixed advance (the widest digit's), centred in it.

    Thread safety: message thread only. Deleted at shutdown.
*/
class FontCache : public juce::DeletedAtShutdown
{
public:
    enum Face
    {
        geistRegular,
        geistMedium,
        geistSemiBold,
        geistBold,
        geistExtraBold,
        interRegular,
        interMedium,
        interSemiBold,
        interBold,
        condensedMedium,
        condensedBold,
        brand,
        numFaces
    };

    ~FontCache() override;

    static FontCache& getInstance();

    /** The face's typeface, or null when the embedded data cannot be read. */
    juce::Typeface::Ptr get (Face face, bool tabular = false);

    /** How many typefaces have been created (each face at most once per variant). */
    int getNumCreated() const noexcept { return numCreated; }

private:
    FontCache() = default;

    juce::Typeface::Ptr slots[numFaces];
    juce::Typeface::Ptr tabularSlots[numFaces];
    int numCreated = 0;
    static FontCache* instance;

    JUCE_DECLARE_NON_COPYABLE (FontCache)
};

/** Geist; weight 0..4 = Regular, Medium, SemiBold, Bold, ExtraBold. */
juce::Font uiFont (float height, int weight = 0, bool tabular = false);
/** Inter; weight 0..3 = Regular, Medium, SemiBold, Bold. Never below 12.5 high. */
juce::Font basaltFont (float height, int weight = 0);
/** Roboto Condensed, Medium up to weight 3 and Bold above; height = size * 1.355. */
juce::Font condensedFont (float size, int weight = 0, bool tabular = false);
/** Sedgwick Ave Display. */
juce::Font brandFont (float height);
} // namespace tarrow
