// The header's three skins.

#include "tarrow/ui/HeaderBar.h"

#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/ProductFamily.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"

#include <CorvelBinaryData.h>

namespace tarrow
{
namespace
{
    const juce::Colour basaltInk { 0xFF050506 };
    // Radians. The y axis points down, so a negative angle turns counterclockwise and the right
    // end of the word rises.
    constexpr float brandTilt = -0.0523599f; // -3 degrees
    // Both sizes are multiplied by 1.12 before they reach uiFont, so paintInstrument's fonts run
    // from 29.12 down to 19.04.
    constexpr int instrumentLargest = 26, instrumentSmallest = 17;

    // Rounds the area to whole pixels before drawing, so callers can lay out in floats.
    void drawLine (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Justification j)
    {
        drawFittedTextSnapped (g, text, area.toNearestInt(), j, 1, 1.0f);
    }
} // namespace

void HeaderBar::paint (juce::Graphics& g)
{
    // The skin is read again at each paint, so a palette change needs only a repaint to show here.
    switch (currentPalette().skin)
    {
        case Skin::basalt:
            paintBasalt (g);
            break;
        case Skin::instrument:
            paintInstrument (g);
            break;
        case Skin::studio:
            paintStudio (g);
            break;
    }
}

// Uses the box only for its horizontal centre; the vertical position comes from brandBounds. The
// glyphs become one path so that the tilt and the gradient treat the word as a single shape.
void HeaderBar::paintBrandWord (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto font = brandFont (31.0f);
    const auto brand = brandBounds.toFloat();
    const auto width = font.getStringWidthFloat ("Corvel");

    juce::GlyphArrangement glyphs;
    // Starts half the text width left of the box centre and sets the baseline below the middle.
    // With an ascent of 25 and a centre at y = 30, the baseline is at 30 + 9 = 39.
    glyphs.addLineOfText (font, "Corvel", box.getCentreX() - width * 0.5f, brand.getCentreY() + 0.36f * font.getAscent());
    juce::Path word;
    glyphs.createPath (word);
    word.applyTransform (juce::AffineTransform::rotation (brandTilt, box.getCentreX(), brand.getCentreY()));

    // Taken after the rotation, so the gradient is built from the bounds of the tilted outline.
    g.setGradientFill (silverGradient (word.getBounds(), 1.0f));
    g.fillPath (word);
}

// Cuts the brand area from left to right: logo, word, then two lines of text in what remains. Each
// cut shrinks `brand`, so the order of the steps sets the layout.
void HeaderBar::paintBasalt (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (basaltInk);
    g.setColour (p.hairline);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    // Loaded on the first basalt paint and kept in the member. The flag is set even when decoding
    // fails, so a bad image is not tried again on each repaint.
    if (! logoLoaded)
    {
        logo = juce::ImageCache::getFromMemory (CorvelBinaryData::logo_png, CorvelBinaryData::logo_pngSize);
        logoLoaded = true;
    }

    auto brand = brandBounds.toFloat();
    const auto logoBox = brand.removeFromLeft (juce::jmin (brand.getWidth(), 46.0f));
    // Leaves 8 pixels of the height free, up to a 42 pixel logo: a brand height of 40 gives 32. At
    // a height of 8 or less the result is not positive and the logo is skipped.
    const auto logoHeight = juce::jmin (42.0f, brand.getHeight() - 8.0f);

    if (logo.isValid() && logoHeight > 0.0f)
    {
        const auto logoWidth = logoHeight * (float) logo.getWidth() / (float) logo.getHeight();
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Images are drawn with the current colour's alpha, so without this the logo would take on
        // that of the hairline colour.
        g.setOpacity (1.0f);
        g.drawImage (logo, juce::Rectangle<float> (logoWidth, logoHeight).withCentre (logoBox.getCentre()));
    }

    brand.removeFromLeft (juce::jmin (brand.getWidth(), 8.0f));
    const auto wordWidth = brandFont (31.0f).getStringWidthFloat ("Corvel") + 8.0f;
    paintBrandWord (g, brand.removeFromLeft (juce::jmin (brand.getWidth(), wordWidth)));
    brand.removeFromLeft (juce::jmin (brand.getWidth(), 10.0f));

    // The brand area reaches under the centred preset group; its texts stop short of it.
    brand.setRight (juce::jmax (brand.getX(), juce::jmin (brand.getRight(), (float) presetGroupBounds().getX() - 8.0f)));
    // The upper text sits on the bottom of its part and the lower one hangs from the top of the
    // rest, so the two meet at the 52% split.
    auto upper = brand.removeFromTop (brand.getHeight() * 0.52f);
    g.setColour (p.text);
    g.setFont (basaltFont (14.0f, 3));
    drawTextShrunk (g, productFamily::category (productName), upper, juce::Justification::bottomLeft);
    g.setColour (p.textFaint);
    g.setFont (basaltFont (11.0f, 2));
    drawTextShrunk (g, "Halvane Engineering", brand, juce::Justification::topLeft);

    g.setColour (p.hairline);
    // The half pixel inset keeps the 1 pixel outline wholly inside the group's bounds.
    g.drawRoundedRectangle (presetGroupBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
}

// Paints no background of its own, so whatever lies behind the header stays visible.
void HeaderBar::paintInstrument (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto brand = brandBounds.toFloat();
    const auto w = (float) getWidth(), h = (float) getHeight();

    drawIcon (g, productFamily::icon (productName), { brand.getX(), brand.getCentreY() - 12.0f, 24.0f, 24.0f }, p.text, 2.1f);

    // The category shrinks a point at a time until it fits left of the preset group.
    const auto category = productFamily::category (productName).toUpperCase();
    // The 24 pixel icon plus a gap of 10. With the brand at x = 16 and the previous button at x =
    // 300, the text starts at 50 and has 300 - 16 - 50 = 234 pixels.
    const auto textX = brand.getX() + 34.0f;
    const auto room = (float) previousButton.getX() - 16.0f - textX;
    auto font = uiFont ((float) instrumentLargest * 1.12f, 4).withExtraKerningFactor (-0.025f);

    // The last pass runs at size 18 and sets 17, so the loop stops there even if the text is still
    // too wide. A negative room also ends at 17, and the width is clamped to zero when drawing.
    for (int size = instrumentLargest; size > instrumentSmallest && font.getStringWidthFloat (category) > room; --size)
        font = uiFont ((float) (size - 1) * 1.12f, 4).withExtraKerningFactor (-0.025f);

    g.setColour (p.text);
    g.setFont (font);
    drawLine (g, { textX, brand.getY(), juce::jmax (0.0f, room), brand.getHeight() }, category, juce::Justification::centredLeft);

    const auto maker = juce::String ("tarrow audio");
    const auto makerFont = uiFont (11.5f * 1.12f, 1);
    const auto makerLeft = (float) saveButton.getRight() + 14.0f, makerRight = (float) undoButton.getX() - 26.0f;

    // The maker's name is left out rather than shrunk. The margins take 40 pixels of the gap
    // between save and undo, so a gap of 120 leaves 80; below 40 the difference is negative and no
    // text passes.
    if (makerFont.getStringWidthFloat (maker) <= makerRight - makerLeft)
    {
        g.setColour (p.textDim);
        g.setFont (makerFont);
        drawLine (g, { makerLeft, brand.getY(), makerRight - makerLeft, brand.getHeight() }, maker, juce::Justification::centredRight);
    }

    g.setColour (p.text);
    g.fillRect (0.0f, h - 3.5f, w, 1.5f);
    drawKeyFace (g, presetGroupBounds().toFloat().withTrimmedBottom (3.0f), 4.0f, p.button, 0.0f);
}

void HeaderBar::paintStudio (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The gradient colours are requested at 0.9 alpha, so fillAll, which uses the current fill,
    // lets a little of what lies behind show through.
    g.setGradientFill (juce::ColourGradient::vertical (withAlpha (p.raised, 0.9f), 0.0f, withAlpha (p.window, 0.9f), h));
    g.fillAll();
    g.setColour (p.hairline);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    auto brand = brandBounds.toFloat();
    const auto badge = juce::Rectangle<float> (brand.getX(), brand.getCentreY() - 16.0f, 32.0f, 32.0f);
    g.setGradientFill (accentGradient (badge.getTopLeft(), badge.getBottomRight(), 0.2f));
    g.fillRoundedRectangle (badge, 8.0f);
    drawIcon (g, productFamily::icon (productName), badge.reduced (6.0f), p.text, 1.8f);

    // Skips the 32 pixel badge and a gap of 10, so both text lines start at the same x.
    brand.removeFromLeft (juce::jmin (brand.getWidth(), 42.0f));
    const auto upper = brand.removeFromTop (brand.getHeight() * 0.55f);
    g.setColour (p.text);
    g.setFont (uiFont (15.0f * 1.12f, 3));
    drawLine (g, upper, productFamily::category (productName), juce::Justification::bottomLeft);
    g.setColour (p.textDim);
    g.setFont (uiFont (10.0f * 1.12f, 1).withExtraKerningFactor (0.08f));
    drawLine (g, brand, "TARROW AUDIO", juce::Justification::topLeft);
}
} // namespace tarrow
