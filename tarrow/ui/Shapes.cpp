/*
 * Draws the shared shapes of the interface into the graphics context it is handed. Only the focus
 * ring reads the current palette; the other functions take their colours from arguments or
 * constants. drawIcon expects paths in a 24-unit grid, such as the one powerIcon returns, and does
 * the scaling itself.
 */
#include "tarrow/ui/Shapes.h"

#include "tarrow/ui/Palette.h"

namespace tarrow
{
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    constexpr float stroke = 2.0f;
    const auto& p = currentPalette();
    const auto colour = p.skin == Skin::basalt ? juce::Colour (0xFFF4F4F7).withAlpha (0.95f)
                                               : (p.skin == Skin::instrument ? p.text : p.accent.c1);
    g.setColour (colour);
    // A stroke is centred on its outline, so moving in by 1 px puts the ring's outer edge on r.
    // The radius shrinks equally to stay concentric: 8 gives 7, and 0 stays 0.
    g.drawRoundedRectangle (r.reduced (stroke * 0.5f), juce::jmax (0.0f, cornerRadius - stroke * 0.5f), stroke);
}

void drawFocusOutline (juce::Graphics& g, const juce::Component& component, float radius)
{
    // False leaves children out: a container whose child has the focus gets no ring.
    if (component.hasKeyboardFocus (false))
        drawFocusRing (g, component.getLocalBounds().toFloat(), radius);
}

void drawIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth)
{
    if (area.isEmpty() || icon.isEmpty())
        return;

    // The shorter side decides: 48 x 36 gives 36 / 24 = 1.5. The grid's centre goes to the origin
    // first, so that scaling happens around it.
    const auto scale = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
    const auto transform = juce::AffineTransform::translation (-12.0f, -12.0f)
                               .scaled (scale)
                               .translated (area.getCentreX(), area.getCentreY());
    // Stroked in grid units before the transform, so the line width scales too: 2 at scale 1.5 is
    // drawn 3 px wide.
    juce::Path stroked;
    juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroked, icon);
    g.setColour (colour);
    g.fillPath (stroked, transform);
}

void drawKeyFace (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour face, float push)
{
    push = juce::jlimit (0.0f, 1.0f, push);
    // Only the face's top moves down, so a 30 px face at push 1 is 27 px high. Side and shadow
    // reach 4 px below r.
    const auto top = r.getY() + 3.0f * push;
    const auto bottom = r.getBottom() + 3.0f;
    const auto faceRect = juce::Rectangle<float> (r.getX(), top, r.getWidth(), juce::jmax (0.0f, r.getBottom() - top));
    const auto side = juce::Rectangle<float> (r.getX(), top, r.getWidth(), juce::jmax (0.0f, bottom - top));

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (side.translated (0.0f, 1.0f), radius);
    g.setColour (face.darker (0.32f));
    g.fillRoundedRectangle (side, radius);
    g.setColour (face);
    g.fillRoundedRectangle (faceRect, radius);

    g.setColour (juce::Colours::white.withAlpha (face.getBrightness() > 0.6f ? 0.55f : 0.22f));
    g.fillRect (juce::Rectangle<float> (faceRect.getX() + radius, faceRect.getY(), juce::jmax (0.0f, faceRect.getWidth() - 2.0f * radius), 1.0f));

    g.setColour (juce::Colours::black.withAlpha (0.13f));
    g.drawRoundedRectangle (faceRect.reduced (0.5f), radius, 1.0f);
}

juce::ColourGradient silverGradient (juce::Rectangle<float> r, float alpha)
{
    auto c = [alpha] (juce::uint32 argb)
    { return juce::Colour (argb).withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, alpha)); };
    juce::ColourGradient gradient (c (0xFFF7F7F9), r.getTopLeft(), c (0xFFF7F7F9), r.getBottomRight(), false);
    gradient.addColour (0.2, c (0xFFDCDDE2));
    gradient.addColour (0.38, c (0xFFF4F4F6));
    gradient.addColour (0.56, c (0xFFD4D5DA));
    gradient.addColour (0.74, c (0xFFF5F5F7));
    gradient.addColour (0.9, c (0xFFDEDFE4));
    return gradient;
}

juce::Path powerIcon()
{
    juce::Path p;
    // Angles run clockwise from the top, so 40 to 320 degrees leaves an 80 degree gap for the bar.
    p.addCentredArc (12.0f, 13.0f, 7.5f, 7.5f, 0.0f, juce::degreesToRadians (40.0f), juce::degreesToRadians (320.0f), true);
    p.startNewSubPath (12.0f, 3.5f);
    p.lineTo (12.0f, 11.5f);
    return p;
}
} // namespace tarrow
