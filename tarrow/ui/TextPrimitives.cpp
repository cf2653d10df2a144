/*
 * Lays text out as JUCE glyph arrangements, moves the glyphs onto device pixels and draws them.
 * drawGlyphsSnapped is the last step of every drawing path here; the label and value functions
 * reach it through drawLineSnapped. The functions that fit text to a width measure first, then
 * drop or tighten the letter spacing, then narrow the glyphs down to a floor, and report text that
 * is still too wide to one shared observer. The current palette's skin decides which font family
 * labels and values use.
 */
#include "tarrow/ui/TextPrimitives.h"

#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Palette.h"

namespace tarrow
{
namespace
{
    // Device pixels per logical unit, held at or above the minimum so that snap never divides by
    // zero.
    float pixelScale (juce::Graphics& g, float minimum)
    {
        return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), minimum);
    }

    // Rounds v to the nearest multiple of 1/s: at scale 2, 10.3 becomes 20.6, rounds to 21 and
    // returns 10.5.
    float snap (float v, float s) { return std::round (v * s) / s; }

    bool isBasalt() { return currentPalette().skin == Skin::basalt; }

    // Widths agree with the layout's to far less than this.
    constexpr float widthTolerance = 0.01f;

    CutTextObserver& cutTextObserver()
    {
        // Built on first use and returned by reference, so setCutTextObserver assigns to the same
        // object that reportCutText calls.
        static CutTextObserver observer;
        return observer;
    }

    juce::String visibleCharacters (const juce::String& text)
    {
        // Fitted layout may break lines at spaces, so whitespace is left out of the comparison
        // that detects cut text.
        return text.removeCharacters (" \t\r\n");
    }

    juce::String visibleCharacters (const juce::GlyphArrangement& glyphs)
    {
        juce::String shown;

        for (const auto& glyph : glyphs)
            if (! glyph.isWhitespace())
                shown += juce::String::charToString (glyph.getCharacter());

        return shown;
    }
} // namespace

// An empty function turns reporting off, because reportCutText tests the observer before calling
// it.
void setCutTextObserver (CutTextObserver observer) { cutTextObserver() = std::move (observer); }

void reportCutText (const juce::String& text)
{
    if (cutTextObserver())
        cutTextObserver() (text);
}

// Takes the arrangement by value, since the glyphs are moved in place before drawing.
void drawGlyphsSnapped (juce::Graphics& g, juce::GlyphArrangement glyphs)
{
    const auto s = pixelScale (g, 0.25f);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        const auto x = glyph.getLeft(), y = glyph.getBaselineY();
        // Each glyph is rounded on its own, so it shifts by at most half a device pixel and the
        // error does not build up along the line.
        glyph.moveBy (snap (x, s) - x, snap (y, s) - y);
    }

    glyphs.draw (g);
}

void drawFittedTextSnapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // Text skipped here is not reported as cut either, even if it would not have fitted.
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(), justification, maximumLines, minimumHorizontalScale);

    // Dropped characters and an added ellipsis both make the two strings differ. The check has to
    // come before the draw call, which moves the glyphs away.
    if (visibleCharacters (glyphs) != visibleCharacters (text))
        reportCutText (text);

    drawGlyphsSnapped (g, std::move (glyphs));
}

void drawLineSnapped (juce::Graphics& g, const juce::String& text, float x, float baselineY, int justificationFlags)
{
    if (text.isEmpty())
        return;

    // Measures and draws in the context's current font, so callers must set the font first.
    const auto font = g.getCurrentFont();
    const auto width = font.getStringWidthFloat (text);

    // Right wins if both flags are set; with neither, x is the left edge. For a width of 40 and x
    // = 100, right starts at 60 and centred at 80.
    if ((justificationFlags & juce::Justification::right) != 0)
        x -= width;
    else if ((justificationFlags & juce::Justification::horizontallyCentred) != 0)
        x -= width * 0.5f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baselineY);
    drawGlyphsSnapped (g, std::move (glyphs));
}

// Works in two stages and stops as soon as the text fits. The result can still be too wide, so
// callers have to measure again.
juce::Font shrunkFont (juce::Font font, const juce::String& text, float width)
{
    auto textWidth = font.getStringWidthFloat (text);

    if (textWidth > width && font.getExtraKerningFactor() > 0.0f)
    {
        font.setExtraKerningFactor (0.0f);
        textWidth = font.getStringWidthFloat (text);
    }

    // Text 125 wide in a box of 110 is scaled by 0.88; in a box of 75 the ratio 0.6 is raised to
    // 0.8 and the text overflows. The factor multiplies any scale the font already has.
    if (textWidth > width && textWidth > 0.0f)
        font.setHorizontalScale (font.getHorizontalScale() * juce::jmax (width / textWidth, 0.8f));

    return font;
}

void drawTextShrunk (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification, bool useEllipsis)
{
    if (text.isEmpty() || box.isEmpty())
        return;

    const auto font = shrunkFont (g.getCurrentFont(), text, box.getWidth());

    // Measured before the line is curtailed, because afterwards the glyphs would fit whether or
    // not text was lost.
    if (font.getStringWidthFloat (text) > box.getWidth() + widthTolerance)
        reportCutText (text);

    juce::GlyphArrangement glyphs;
    // The line is laid out at the origin only to cut it to the width; justifyGlyphs then moves it
    // into the box.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, box.getWidth(), useEllipsis);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification);
    drawGlyphsSnapped (g, std::move (glyphs));
}

// Splits at spaces and joins with single ones, so runs of spaces collapse: "gain  dB" becomes
// "GAIN dB". Units match by exact case and only as a word of their own, so "10dB" becomes "10DB".
juce::String labelCase (const juce::String& text)
{
    static const juce::StringArray units { "dB", "Hz", "kHz", "dBTP", "LUFS", "LU" };

    auto words = juce::StringArray::fromTokens (text, " ", {});
    words.removeEmptyStrings();

    for (auto& word : words)
    {
        if (units.contains (word))
            continue;

        bool allUpper = true;
        int letters = 0;

        for (auto c : word)
        {
            if (juce::CharacterFunctions::isLetter (c))
            {
                ++letters;
                allUpper = allUpper && juce::CharacterFunctions::isUpperCase (c);
            }
        }

        if (allUpper && word.length() <= 4)
            continue;

        word = word.toUpperCase();
    }

    return words.joinIntoString (" ");
}

juce::Font valueFont (float size, int weight)
{
    // Small sizes grow by one with a floor of 11: 9 becomes 11 and 12 becomes 13. The factor for
    // the other skins is applied after this.
    if (size < 13.0f)
        size = juce::jmax (size + 1.0f, 11.0f);

    return isBasalt() ? condensedFont (size, weight, true) : uiFont (size * 1.08f, weight, true);
}

// Leaves its own font and colour set in the graphics context.
void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size, float alpha, float maximumWidth)
{
    const auto upper = text.toUpperCase();
    auto font = (isBasalt() ? condensedFont (size, 3) : uiFont (size * 1.12f, 3)).withExtraKerningFactor (0.08f);

    if (font.getStringWidthFloat (upper) > maximumWidth)
    {
        // Tighter spacing is tried before the glyphs are narrowed. If the text is then 125 wide
        // for a maximum of 110, the scale is 0.88; it never goes below 0.8.
        font.setExtraKerningFactor (0.03f);
        const auto width = font.getStringWidthFloat (upper);

        if (width > maximumWidth && width > 0.0f)
            font.setHorizontalScale (juce::jmax (maximumWidth / width, 0.8f));

        if (font.getStringWidthFloat (upper) > maximumWidth + widthTolerance)
            reportCutText (text);
    }

    g.setFont (font);
    // The shadow goes first so that the light text covers it. Both passes use the same font and so
    // the same x; at scale 1 a baseline of 20 puts the shadow on 21.
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f * alpha)));
    drawLineSnapped (g, upper, centreX, baselineY + 0.8f, juce::Justification::horizontallyCentred);
    g.setColour (juce::Colour (0xFFF2F2F5).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
    drawLineSnapped (g, upper, centreX, baselineY, juce::Justification::horizontallyCentred);
}

void drawValueText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& number, float size, const juce::String& unit, juce::Colour colour, int flags, float alpha)
{
    auto numberFont = valueFont (size, 3);
    auto unitFont = isBasalt() ? condensedFont (size * 0.72f, 2) : uiFont (size * 0.72f * 1.12f, 2);
    const float gap = unit.isNotEmpty() ? 3.0f : 0.0f;

    // Captures the fonts by reference, so each call measures them as they are now; width must be
    // refreshed after every font change because the position depends on it.
    auto total = [&]
    {
        return numberFont.getStringWidthFloat (number) + gap + (unit.isNotEmpty() ? unitFont.getStringWidthFloat (unit) : 0.0f);
    };

    auto width = total();

    if (width > area.getWidth())
    {
        numberFont.setExtraKerningFactor (0.0f);
        unitFont.setExtraKerningFactor (0.0f);
        width = total();

        if (width > area.getWidth() && width > 0.0f)
        {
            // One factor for both fonts keeps the number and its unit in proportion. A total of
            // 100 in an area of 70 gives 0.7, which is raised to 0.78.
            const auto squeeze = juce::jmax (area.getWidth() / width, 0.78f);
            numberFont.setHorizontalScale (numberFont.getHorizontalScale() * squeeze);
            unitFont.setHorizontalScale (unitFont.getHorizontalScale() * squeeze);
            width = total();
        }

        if (width > area.getWidth() + widthTolerance)
            reportCutText (number + unit);
    }

    const auto x = (flags & 1) != 0 ? area.getX() : area.getCentreX() - width * 0.5f;
    // Centres the number's ascent and descent on the area: an ascent of 12 and a descent of 4 put
    // the baseline 4 below the centre. The unit shares this baseline.
    const auto baseline = area.getCentreY() + (numberFont.getAscent() - numberFont.getDescent()) * 0.5f;

    // Multiplying keeps the colour's own transparency.
    g.setColour (colour.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
    g.setFont (numberFont);
    drawLineSnapped (g, number, x, baseline, juce::Justification::left);

    if (unit.isNotEmpty())
    {
        g.setFont (unitFont);
        drawLineSnapped (g, unit, x + numberFont.getStringWidthFloat (number) + gap, baseline, juce::Justification::left);
    }
}
} // namespace tarrow
